// The drag events of the tree: what is being dragged, the drop target while it moves, the
// hover that opens a closed folder, and the drop itself.
import type { DroppedFile, DroppedItem } from "../documents/droppedItems";
import type { FolderEntry } from "../documents/noteFiles";
import { dirName } from "../documents/notePaths";
import { canDropOn, sameDropTarget, type DropTarget, type TreeRow } from "../documents/treeOrder";
import { dropTargetAt, linesClass } from "./dropGeometry";
import type { SidebarRuntime } from "./sidebarModel";
import { dropFiles, moveByDrop } from "./treeDrop";
import { openFolder } from "./treeFolders";
import { rowIndexOf, type VisibleRows } from "./treeRows";

/** The drag data type of a tree entry; its value is the entry's path. */
const entryDragType = "application/x-corvela-entry";
/** How long a drag rests on a closed folder before it opens. */
const hoverOpenMs = 650;

type DragKind = "entry" | "files";

/** The parts of a drag event the tree reads. */
interface TreeDragEvent {
  clientY: number;
  relatedTarget: EventTarget | null;
  dataTransfer: DataTransfer | null;
  preventDefault(): void;
}

/** Starts dragging an entry of the tree. */
export function startEntryDrag(sb: SidebarRuntime, entry: FolderEntry, data: DataTransfer | null): void {
  sb.dragged = entry;
  sb.model.setState({ dragging: entry.path });
  data?.setData(entryDragType, entry.path);
  if (data) data.effectAllowed = "move";
}

/** Ends a drag of an entry, dropped anywhere or cancelled. */
export function endEntryDrag(sb: SidebarRuntime): void {
  sb.dragged = null;
  sb.model.setState({ dragging: null });
  setDropTarget(sb, null);
}

function cancelHoverOpen(sb: SidebarRuntime): void {
  if (sb.hoverTimer !== null) clearTimeout(sb.hoverTimer);
  sb.hoverTimer = null;
}

/** Shows a new drop target; resting on a closed folder opens it after `hoverOpenMs`. */
function setDropTarget(sb: SidebarRuntime, target: DropTarget | null): void {
  const state = sb.model.getState();
  if (sameDropTarget(state.drop, target)) return;
  cancelHoverOpen(sb);
  if (target?.kind === "folder" && target.dir !== state.root && !state.open.has(target.dir)) {
    const folder = target.dir;
    sb.hoverTimer = setTimeout(() => {
      sb.hoverTimer = null;
      if (sb.alive) void openFolder(sb, folder);
    }, hoverOpenMs);
  }
  sb.model.setState({ drop: target });
}

/** Stops the hover timer for good, when the sidebar goes. */
export function stopDragging(sb: SidebarRuntime): void {
  cancelHoverOpen(sb);
  sb.dragged = null;
  sb.model.setState({ dragging: null });
}

function dragKind(sb: SidebarRuntime, data: DataTransfer | null): DragKind | null {
  const types = data ? Array.from(data.types) : [];
  if (types.includes(entryDragType) && sb.dragged !== null) return "entry";
  return types.includes("Files") ? "files" : null;
}

function draggedRow(sb: SidebarRuntime, tree: VisibleRows): TreeRow | null {
  const entry = sb.dragged;
  if (entry === null) return null;
  const index = rowIndexOf(tree, entry.path);
  return (
    (index !== undefined ? tree.rows.at(index) : undefined) ?? {
      path: entry.path,
      parent: dirName(entry.path),
      isDir: entry.isDir,
      open: false,
      depth: 0,
    }
  );
}

// The drop target at the pointer's height over the tree body, measured from the top of its lines.
function targetAt(sb: SidebarRuntime, body: HTMLElement, clientY: number, tree: VisibleRows): DropTarget | null {
  const lines = body.querySelector(`.${linesClass}`);
  const y = lines === null ? 0 : clientY - lines.getBoundingClientRect().top;
  return dropTargetAt(tree, y, sb.model.getState().root);
}

/** A drag moves over the tree body: accepted with a target, or refused with none shown. */
export function dragOver(sb: SidebarRuntime, event: TreeDragEvent, body: HTMLElement, tree: VisibleRows): void {
  const kind = dragKind(sb, event.dataTransfer);
  if (kind === null) return;
  const target = targetAt(sb, body, event.clientY, tree);
  if (target === null || !canDropOn(target, kind === "entry" ? draggedRow(sb, tree) : null)) {
    setDropTarget(sb, null);
    return;
  }
  event.preventDefault();
  if (event.dataTransfer) event.dataTransfer.dropEffect = kind === "entry" ? "move" : "copy";
  setDropTarget(sb, target);
}

/** A drag enters the tree body; a leave event of the same turn that names no element is then no leave. */
export function dragEnter(sb: SidebarRuntime, event: TreeDragEvent, body: HTMLElement, tree: VisibleRows): void {
  sb.dragEntered = true;
  setTimeout(() => {
    sb.dragEntered = false;
  }, 0);
  dragOver(sb, event, body, tree);
}

/** A drag leaves an element: the target goes unless the pointer is still over the tree body. */
export function dragLeave(sb: SidebarRuntime, event: TreeDragEvent, body: HTMLElement): void {
  const to = event.relatedTarget;
  if (to instanceof Node && body.contains(to)) return;
  if (to === null && sb.dragEntered) return;
  setDropTarget(sb, null);
}

// The drop's data is gone once its event returns: the entries are taken out at once.
function droppedItemsOf(data: DataTransfer): DroppedItem[] {
  return Array.from(data.items, (item) => {
    const entry = item.webkitGetAsEntry?.() ?? null;
    return { webkitGetAsEntry: () => entry };
  });
}

/** A drop on the tree body: the entry is moved, or the files are copied in. */
export function drop(sb: SidebarRuntime, event: TreeDragEvent, body: HTMLElement, tree: VisibleRows): void {
  const kind = dragKind(sb, event.dataTransfer);
  const shown = sb.model.getState().drop;
  const target = shown ?? targetAt(sb, body, event.clientY, tree);
  setDropTarget(sb, null);
  if (kind === null || target === null) return;
  const entry = kind === "entry" ? sb.dragged : null;
  if (!canDropOn(target, entry ? draggedRow(sb, tree) : null)) return;
  event.preventDefault();
  sb.dragged = null;
  if (entry) {
    void moveByDrop(sb, entry, target);
    return;
  }
  const data = event.dataTransfer!;
  const files: DroppedFile[] = Array.from(data.files);
  void dropFiles(sb, target, droppedItemsOf(data), files);
}
