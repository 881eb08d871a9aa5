// What a drop on the tree does: an entry of the tree is moved or put in order, files from
// outside are copied in; the dropped entries then take their place in the manual order.
import type { DroppedFile, DroppedItem, ImportResult } from "../documents/droppedItems";
import { displayName, type FolderEntry } from "../documents/noteFiles";
import { baseName, dirName, isSameOrInside, joinPath } from "../documents/notePaths";
import { notify } from "../documents/pageNotices";
import type { Notice } from "../events/pageEvents";
import type { DropTarget } from "../documents/treeOrder";
import { explainWriteError, joinSentences } from "../documents/writeErrors";
import { afterMove, announceRelinked } from "./treeAfterMove";
import { listSettled, loadFolderListing } from "./folderListing";
import type { SidebarRuntime } from "./sidebarModel";
import { markOpen } from "./treeFolders";

const refreshHint = "Para actualizar la lista, usá «Actualizar» o «Volver a intentar».";

/**
 * Puts the dropped paths at a line target in the manual order; true when that was done with a
 * fresh listing. When the folder cannot be listed, its cached listing stands in (false).
 */
async function placeDropped(sb: SidebarRuntime, target: DropTarget, paths: readonly string[]): Promise<boolean> {
  if (target.kind === "folder" || paths.length === 0) return true;
  try {
    sb.editor.treeOrder.applyDrop(target.dir, await listSettled(sb, target.dir), paths, target);
    return true;
  } catch {
    const cached = sb.model.getState().listings.get(target.dir) ?? [];
    const known = new Set(cached.map((entry) => entry.path));
    const missing = paths
      .filter((path) => !known.has(path))
      .map((path) => ({ name: baseName(path), path, isDir: false }));
    sb.editor.treeOrder.applyDrop(target.dir, [...cached, ...missing], paths, target);
    return false;
  }
}

/** Moves a dragged entry to the target, or only changes its place when it stays in its folder. */
export async function moveByDrop(sb: SidebarRuntime, entry: FolderEntry, target: DropTarget): Promise<void> {
  const folder = target.dir;
  if (entry.path === folder) return;
  if (dirName(entry.path) === folder) {
    if (target.kind !== "line") return;
    try {
      const placed = await placeDropped(sb, target, [entry.path]);
      await loadFolderListing(sb, folder);
      if (!placed) notify(`Se conservó el lugar de la nota. ${refreshHint}`, "ok");
    } catch {
      notify("No pude ordenar la carpeta. Las notas siguen en su lugar. Volvé a intentarlo.");
    }
    return;
  }
  const name = displayName(entry);
  if (entry.isDir && isSameOrInside(folder, entry.path)) {
    notify("Una carpeta no se puede mover adentro de sí misma.");
    return;
  }
  const to = joinPath(folder, entry.name);
  try {
    announceRelinked(await sb.editor.getState().relocateEntry(entry.path, to, entry.isDir));
  } catch (error) {
    notify(joinSentences(`No pude mover «${name}»`, await explainWriteError(sb.editor.files, error, folder)));
    return;
  }
  const placed = await placeDropped(sb, target, [to]);
  markOpen(sb, folder);
  await afterMove(sb, entry.path, to, entry.isDir);
  if (!placed) notify(`«${name}» ya se movió. ${refreshHint}`, "ok");
}

/** The notices after files were copied in, in the order they are raised. */
export function importNotices(result: Pick<ImportResult, "copied" | "skipped">, placed: boolean): Notice[] {
  const { copied, skipped } = result;
  if (copied === 0) {
    return skipped > 0
      ? [{ message: "Solo se pueden traer notas (.md, .markdown o .txt) y carpetas con notas.", kind: "err" }]
      : [];
  }
  const notices: Notice[] = [
    {
      message:
        skipped > 0
          ? `Copié ${copied} nota(s). ${skipped} archivo(s) no son notas y quedaron afuera.`
          : `Copié ${copied} nota(s).`,
      kind: "ok",
    },
  ];
  if (!placed) notices.push({ message: `Los archivos ya se copiaron. ${refreshHint}`, kind: "ok" });
  return notices;
}

/** Copies files dropped from outside into the target's folder and puts them at the target. */
export async function dropFiles(
  sb: SidebarRuntime,
  target: DropTarget,
  items: readonly DroppedItem[],
  files: readonly DroppedFile[],
): Promise<void> {
  const folder = target.dir;
  let result: ImportResult;
  try {
    result = await sb.editor.files.importDroppedItems(folder, items, files);
  } catch (error) {
    notify(joinSentences("No pude copiar los archivos", await explainWriteError(sb.editor.files, error, folder)));
    // What was copied before the failure stays, and shows.
    await loadFolderListing(sb, folder);
    return;
  }
  const placed = await placeDropped(sb, target, result.paths);
  markOpen(sb, folder);
  await loadFolderListing(sb, folder);
  for (const notice of importNotices(result, placed)) notify(notice.message, notice.kind);
}
