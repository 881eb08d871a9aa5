// The rows of the tree. Each row reads its own slice of the sidebar's state, so a listing or a
// selection draws again only the rows it touches, even with thousands of rows open.
import { memo, useLayoutEffect, useRef, useState, type CSSProperties, type DragEvent, type MouseEvent } from "react";
import { useStore } from "zustand";
import { useShallow } from "zustand/react/shallow";
import { displayName, type FolderEntry } from "../documents/noteFiles";
import type { TreeRow } from "../documents/treeOrder";
import { dropMarkOf, emptyFolderClass, rowClass, type DropMark } from "./dropGeometry";
import { FolderIcon, NoteIcon } from "./sidebarIcons";
import type { SidebarRuntime, SidebarState } from "./sidebarModel";
import { renameBoxClass } from "./treeOpen";

/** What the rows ask of the sidebar. */
export interface TreeHandlers {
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
export const rowIndent = (depth: number): number => 4 + 15 * depth;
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

function RenameBox({ value, isDir, onFinish }: { value: string; isDir: boolean; onFinish: TreeHandlers["finishNaming"] }) {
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

function EmptyFolderRow({ sb, folder, depth }: { sb: SidebarRuntime; folder: string; depth: number }) {
  const mark = markStyle(useStore(sb.model, (s: SidebarState) => markKey(dropMarkOf(s, folder, depth, true))));
  return (
    <div
      className={`${emptyFolderClass}${mark.className}`}
      data-path={folder}
      style={{ paddingLeft: emptyIndent(depth), ...mark.style }}
    >
      Vacía
    </div>
  );
}

interface TreeItemProps {
  sb: SidebarRuntime;
  handlers: TreeHandlers;
  entry: FolderEntry;
  parent: string;
  depth: number;
}

const TreeItem = memo(function TreeItem({ sb, handlers, entry, parent, depth }: TreeItemProps) {
  const { path, isDir } = entry;
  // One subscription per row, compared member by member.
  const slice = useStore(
    sb.model,
    useShallow((s: SidebarState) => {
      const open = isDir && s.open.has(path);
      return {
        open,
        children: open ? s.listings.get(path) : undefined,
        selected: s.selected === path,
        naming: s.renaming?.path === path ? s.renaming : null,
        mark: markKey(dropMarkOf(s, path, depth)),
      };
    }),
  );
  const { open, children, selected, naming } = slice;
  const mark = markStyle(slice.mark);
  const active = useStore(sb.editor, (s) => !isDir && s.activeTab()?.path === path);
  const row: TreeRow = { path, parent, isDir, open, depth };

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
      aria-expanded={isDir ? open : undefined}
      aria-selected={selected}
      aria-current={active ? "true" : undefined}
      aria-label={displayName(entry)}
    >
      <div
        className={classes}
        data-path={path}
        title={path}
        style={{ paddingLeft: rowIndent(depth), ...mark.style }}
        draggable={naming === null}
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
          <span className="tree-name">{displayName(entry)}</span>
        )}
      </div>
      {children !== undefined && (
        <div role="group">
          {children.length === 0 ? (
            <EmptyFolderRow sb={sb} folder={path} depth={depth} />
          ) : (
            <TreeEntries sb={sb} handlers={handlers} dir={path} entries={children} depth={depth + 1} />
          )}
        </div>
      )}
    </div>
  );
});

/** The rows of one folder's entries, each followed by its own when open. */
export function TreeEntries(props: { sb: SidebarRuntime; handlers: TreeHandlers; dir: string; entries: readonly FolderEntry[]; depth: number }) {
  const { sb, handlers, dir, entries, depth } = props;
  return (
    <>
      {entries.map((entry) => (
        <TreeItem key={entry.path} sb={sb} handlers={handlers} entry={entry} parent={dir} depth={depth} />
      ))}
    </>
  );
}
