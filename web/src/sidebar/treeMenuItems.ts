// What the tree's context menu offers on a row or on the blank area, and where it sits.
import type { TreeRow } from "../documents/treeOrder";

/** What a menu item does. */
export type TreeMenuAction =
  "open" | "toggleFolder" | "newNote" | "newFolder" | "rename" | "delete" | "reload" | "changeFolder";

/** One item: `danger` items are drawn apart, in the danger colour. */
export interface TreeMenuItem {
  action: TreeMenuAction;
  label: string;
  danger?: boolean;
}

/** The items, in order, for a row (`entry`) or the blank area (null). */
export function treeMenuItems(entry: Pick<TreeRow, "isDir" | "open"> | null, folderWindow: boolean): TreeMenuItem[] {
  const onFolder = entry?.isDir === true;
  const items: TreeMenuItem[] = [];
  if (entry && !entry.isDir) items.push({ action: "open", label: "Abrir" });
  if (entry?.isDir) items.push({ action: "toggleFolder", label: entry.open ? "Cerrar carpeta" : "Abrir carpeta" });
  items.push({ action: "newNote", label: onFolder ? "Nueva nota aquí" : "Nueva nota" });
  items.push({ action: "newFolder", label: onFolder ? "Nueva carpeta aquí" : "Nueva carpeta" });
  if (entry) {
    items.push({ action: "rename", label: "Renombrar" });
    items.push({ action: "delete", label: entry.isDir ? "Borrar carpeta…" : "Borrar nota…", danger: true });
  } else {
    items.push({ action: "reload", label: "Actualizar" });
    if (!folderWindow) items.push({ action: "changeFolder", label: "Cambiar de carpeta…" });
  }
  return items;
}

/** How far from every edge of the window the menu stays. */
const menuMargin = 8;

/** The menu's top-left corner: at the pointer, moved so that its whole box stays `menuMargin` inside the window. */
export function placeMenu(
  pointer: { x: number; y: number },
  size: { width: number; height: number },
  view: { width: number; height: number },
): { left: number; top: number } {
  const clamp = (at: number, extent: number, room: number): number =>
    Math.max(menuMargin, Math.min(at, room - menuMargin - extent));
  return { left: clamp(pointer.x, size.width, view.width), top: clamp(pointer.y, size.height, view.height) };
}
