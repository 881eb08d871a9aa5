// The tree's keyboard: which key does what to the selected row.
import type { RowList } from "../documents/treeOrder";

/** What a key asks for. */
export type TreeKeyAction =
  | { kind: "select"; index: number }
  | { kind: "openFolder"; path: string }
  | { kind: "closeFolder"; path: string }
  | { kind: "toggleFolder"; path: string }
  | { kind: "openNote"; path: string }
  | { kind: "rename"; path: string }
  | { kind: "delete"; path: string };

/** The parts of a key event the table reads. */
interface TreeKeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
}

/** The action of a key on the visible rows with the row at `selected` selected (-1: none); null when the key does nothing. */
export function treeKeyAction(press: TreeKeyPress, rows: RowList, selected: number): TreeKeyAction | null {
  const row = selected >= 0 ? rows.at(selected) : undefined;
  switch (press.key) {
    case "ArrowDown":
      if (rows.length === 0) return null;
      return { kind: "select", index: row === undefined || selected >= rows.length - 1 ? 0 : selected + 1 };
    case "ArrowUp":
      if (rows.length === 0) return null;
      return { kind: "select", index: row === undefined ? 0 : Math.max(0, selected - 1) };
    case "ArrowRight":
      return row?.isDir && !row.open ? { kind: "openFolder", path: row.path } : null;
    case "ArrowLeft":
      return row?.isDir && row.open ? { kind: "closeFolder", path: row.path } : null;
    case "F2":
      return row ? { kind: "rename", path: row.path } : null;
    case "Delete":
      return row ? { kind: "delete", path: row.path } : null;
    case "Backspace":
      return row && (press.ctrlKey || press.metaKey) ? { kind: "delete", path: row.path } : null;
    case "Enter":
    case " ":
      if (!row) return null;
      return row.isDir ? { kind: "toggleFolder", path: row.path } : { kind: "openNote", path: row.path };
    default:
      return null;
  }
}
