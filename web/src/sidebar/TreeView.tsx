// The lines of the tree: its rows and the "Vacía" lines of open, empty folders. Each row reads
// its own slice of the sidebar's state, so a selection or a drop mark draws again only the rows
// it touches.
import {
  memo,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
  type DragEvent,
  type MouseEvent,
  type PointerEvent,
} from "react";
import { useStore } from "zustand";
import { useShallow } from "zustand/react/shallow";
import { showBidiControls } from "../documents/bidiControls";
import { displayName, type FolderEntry } from "../documents/noteFiles";
import type { TreeRow } from "../documents/treeOrder";
import { dropMarkOf, emptyFolderClass, rowClass, type DropMark } from "./dropGeometry";
import { FolderIcon, NoteIcon } from "./sidebarIcons";
import type { SidebarRuntime, SidebarState } from "./sidebarModel";
import { renameBoxClass } from "./treeOpen";

/** What the rows ask of the sidebar. */
export interface TreeHandlers {
  /** The press of a click, before the click itself. */
  press(entry: FolderEntry, event: PointerEvent): void;
  click(entry: FolderEntry, event: MouseEvent): void;
  caret(entry: FolderEntry): void;
  rename(entry: FolderEntry): void;
  menu(row: TreeRow, event: MouseEvent): void;
  dragStart(entry: FolderEntry, event: DragEvent): void;
  dragEnd(): void;
  /** `byKey`: Enter or Escape ended it, so the focus was in the box and needs a new home. */
  finishNaming(typed: string, confirmed: boolean, byKey: boolean): void;
}

/** A row's left padding: 4 px plus 15 px per level. */
const rowIndent = (depth: number): number => 4 + 15 * depth;
const emptyIndent = (folderDepth: number): number => 42 + 15 * folderDepth;

// Selectors answer text, compared by value: a mark as "class depth", or "".
function markKey(mark: DropMark | null): string {
  return mark ? `${mark.className} ${mark.depth}` : "";
}

function markStyle(key: string): { className: string; style: CSSProperties } {
  if (key === "") return { className: "", style: {} };
  const [className, depth] = key.split(" ");
  return { className: ` ${className}`, style: { ["--drop-indent" as string]: `${rowIndent(Number(depth))}px` } };
}

function RenameBox({
  value,
  isDir,
  onFinish,
}: {
  value: string;
  isDir: boolean;
  onFinish: TreeHandlers["finishNaming"];
}) {
  const [typed, setTyped] = useState(value);
  const box = useRef<HTMLInputElement>(null);
  useLayoutEffect(() => {
    box.current?.focus();
    box.current?.select();
  }, []);
  return (
    <input
      ref={box}
      className={renameBoxClass}
      aria-label={isDir ? "Nombre de la carpeta" : "Nombre de la nota"}
      value={typed}
      spellCheck={false}
      autoComplete="off"
      onChange={(event) => setTyped(event.target.value)}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === "Enter" || event.key === "Escape") {
          event.preventDefault();
          onFinish(typed, event.key === "Enter", true);
        }
      }}
      onBlur={() => onFinish(typed, true, false)}
      onClick={(event) => event.stopPropagation()}
      onDoubleClick={(event) => event.stopPropagation()}
    />
  );
}

/** The "Vacía" line of an open folder whose listing is empty. */
export const EmptyFolderLine = memo(function EmptyFolderLine(props: {
  sb: SidebarRuntime;
  folder: string;
  depth: number;
  top: number;
  height: number;
}) {
  const { sb, folder, depth, top, height } = props;
  const mark = markStyle(useStore(sb.model, (s: SidebarState) => markKey(dropMarkOf(s, folder, depth, true))));
  return (
    <div
      className={`${emptyFolderClass}${mark.className}`}
      data-path={folder}
      style={{ top, height, lineHeight: `${height}px`, paddingLeft: emptyIndent(depth), ...mark.style }}
    >
      Vacía
    </div>
  );
});

interface TreeItemProps {
  sb: SidebarRuntime;
  handlers: TreeHandlers;
  row: TreeRow;
  entry: FolderEntry;
  /** The row's place among its folder's entries (from 1), and their number. */
  posInSet: number;
  setSize: number;
  /** Where the row sits among the tree's lines, from the model. */
  top: number;
  height: number;
}

/**
 * One row. The rows are siblings, drawn only near the view, so the tree's levels are told by
 * the level, place and count of each item rather than by nested groups.
 */
export const TreeItem = memo(function TreeItem({
  sb,
  handlers,
  row,
  entry,
  posInSet,
  setSize,
  top,
  height,
}: TreeItemProps) {
  const { path, isDir, open, depth } = row;
  // One subscription per row, compared member by member.
  const slice = useStore(
    sb.model,
    useShallow((s: SidebarState) => ({
      selected: s.selected === path,
      naming: s.renaming?.path === path ? s.renaming : null,
      mark: markKey(dropMarkOf(s, path, depth)),
    })),
  );
  const { selected, naming } = slice;
  const mark = markStyle(slice.mark);
  const active = useStore(sb.editor, (s) => !isDir && s.activeTab()?.path === path);

  const classes =
    `${rowClass} ${isDir ? "dir" : "file"}` +
    (active ? " active" : "") +
    (selected ? " selected" : "") +
    (naming ? " renaming" : "") +
    mark.className;

  return (
    <div
      role="treeitem"
      aria-level={depth + 1}
      aria-posinset={posInSet}
      aria-setsize={setSize}
      aria-expanded={isDir ? open : undefined}
      aria-selected={selected}
      aria-current={active ? "true" : undefined}
      aria-label={showBidiControls(displayName(entry))}
      className={classes}
      data-path={path}
      title={showBidiControls(path)}
      style={{ top, height, paddingLeft: rowIndent(depth), ...mark.style }}
      draggable={naming === null}
      onPointerDown={(event) => handlers.press(entry, event)}
      onClick={(event) => handlers.click(entry, event)}
      onDoubleClick={() => handlers.rename(entry)}
      onContextMenu={(event) => handlers.menu(row, event)}
      onDragStart={(event) => handlers.dragStart(entry, event)}
      onDragEnd={() => handlers.dragEnd()}
    >
      <span
        className="tree-caret"
        aria-hidden="true"
        onClick={
          isDir
            ? (event) => {
                event.stopPropagation();
                handlers.caret(entry);
              }
            : undefined
        }
      >
        {isDir ? (open ? "▾" : "▸") : ""}
      </span>
      {isDir ? <FolderIcon /> : <NoteIcon />}
      {naming ? (
        <RenameBox value={naming.value} isDir={isDir} onFinish={handlers.finishNaming} />
      ) : (
        <span className="tree-name">{showBidiControls(displayName(entry))}</span>
      )}
    </div>
  );
});
