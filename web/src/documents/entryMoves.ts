// Moving and renaming notes and folders. A note takes its attachments folder along; then every
// relative link that reached a moved file is rewritten, in the moved notes, in the other notes of
// the notes folder and in the open documents, so that it reaches the same file from where it is
// now. The open documents, their indent levels and the sidebar order follow the move.
import { emitFileEvent } from "./changeBus";
import type { DocumentsRuntime } from "./editorState";
import { guardHeldElsewhere, notesHeldByOthers } from "./heldElsewhere";
import { applyMoves, relinkContent, type PathMove, type RelinkResult } from "./linkRelinker";
import { adoptRelinkedDisk, applyMovesToTabs, type LayoutEdit } from "./movedTabs";
import { displayName } from "./noteFiles";
import type { NoteFiles } from "./noteFilesPort";
import { attachmentsFolderOf, baseName } from "./notePaths";
import { contentFingerprint, mapIndentLevels } from "./noteTabs";
import { notify } from "./pageNotices";
import { persist, replaceTab, tabById } from "./storeActions";
import type { TreeOrder } from "./treeOrder";

/** At most this many notes of the notes folder are examined for links after a move. */
export const relinkNoteLimit = 2000;

/** A note file whose links a move rewrote: its path after the move, its text before, the rewrite. */
interface RelinkedFile {
  path: string;
  before: string;
  rewrite: RelinkResult;
}

// The attachments folder moves with its note unless the target name is taken. A change of letter
// case alone counts as free: on a disk that ignores case the target is the folder itself.
async function attachmentsMove(files: NoteFiles, from: string, to: string): Promise<PathMove | null> {
  try {
    const before = attachmentsFolderOf(from);
    const after = attachmentsFolderOf(to);
    if (before === after || !(await files.pathExists(before))) return null;
    if (before.toLowerCase() !== after.toLowerCase() && (await files.pathExists(after))) return null;
    return { from: before, to: after };
  } catch {
    return null;
  }
}

async function relinkFile(
  rt: DocumentsRuntime,
  oldPath: string,
  path: string,
  moves: readonly PathMove[],
): Promise<RelinkedFile | null> {
  const before = await rt.files.readNoteText(path);
  const rewrite = relinkContent(before, oldPath, path, moves);
  if (rewrite.content === before) return null;
  await rt.files.writeNoteText(path, rewrite.content);
  adoptRelinkedDisk(rt, path, before, rewrite.content);
  return { path, before, rewrite };
}

// The other notes of the notes folder, at most `relinkNoteLimit` of them. One more is listed so
// that the user hears when some were left unexamined.
async function relinkOtherNotes(
  rt: DocumentsRuntime,
  root: string,
  movedNotes: ReadonlySet<string>,
  moves: readonly PathMove[],
  entryName: string,
): Promise<RelinkedFile[]> {
  const listed = await rt.files.listNotesFlat(root, 0, relinkNoteLimit + 1);
  const held = new Set(await notesHeldByOthers(rt));
  const rewritten: RelinkedFile[] = [];
  for (const path of listed.slice(0, relinkNoteLimit)) {
    if (movedNotes.has(path) || held.has(path)) continue;
    try {
      const file = await relinkFile(rt, path, path, moves);
      if (file) rewritten.push(file);
    } catch (error) {
      console.error("No pude corregir los enlaces de otra nota:", error);
    }
  }
  if (listed.length > relinkNoteLimit) {
    notify(
      `Revisé los enlaces de las primeras ${relinkNoteLimit} notas de la carpeta; ` +
        `en las demás puede haber enlaces a «${entryName}» que ya no llegan.`,
      "err",
    );
  }
  return rewritten;
}

// Stored layouts of rewritten files that no document shows follow the rewrite, when they
// belonged to the text that was rewritten.
function layoutsAfterRewrites(rt: DocumentsRuntime, rewritten: readonly RelinkedFile[]): LayoutEdit {
  const shown = new Set(rt.store.getState().tabs.map((tab) => tab.path));
  return (layouts) => {
    for (const file of rewritten) {
      const layout = layouts[file.path];
      if (shown.has(file.path) || !layout || layout.fingerprint !== contentFingerprint(file.before)) continue;
      layouts[file.path] = {
        ...layout,
        fingerprint: contentFingerprint(file.rewrite.content),
        indentLevels: mapIndentLevels(layout.indentLevels, file.rewrite.mapPosition),
      };
    }
  };
}

// The sidebar order is busy only around the rename of the entry itself. Without its
// attachments folder the note still moves; the links below then keep pointing at the folder.
async function renameWithAttachments(
  files: NoteFiles,
  treeOrder: TreeOrder,
  from: string,
  to: string,
  isDir: boolean,
  attachments: PathMove | null,
  moves: PathMove[],
): Promise<void> {
  const endTreeMove = treeOrder.beginMove();
  try {
    await files.renameEntry(from, to);
    treeOrder.moveEntry(from, to, isDir);
  } finally {
    endTreeMove();
  }
  if (!attachments) return;
  try {
    await files.renameEntry(attachments.from, attachments.to);
    moves.push(attachments);
  } catch (error) {
    console.warn("No pude mover la carpeta de adjuntos de la nota:", error);
  }
}

// A clean open document whose links changed while its file was not rewritten (held elsewhere,
// unreadable, beyond the limit) becomes dirty: the autosave writes its links.
function markUnwrittenTabs(
  rt: DocumentsRuntime,
  tabIds: ReadonlySet<string>,
  rewrittenPaths: ReadonlySet<string>,
): void {
  let dirtied = false;
  for (const id of tabIds) {
    const tab = tabById(rt, id);
    if (!tab || tab.dirty || tab.disk === undefined || tab.path === null || rewrittenPaths.has(tab.path)) continue;
    if (tab.disk === contentFingerprint(tab.content)) continue;
    replaceTab(rt, { ...tab, dirty: true });
    rt.timers.scheduleAutosave(id);
    dirtied = true;
  }
  if (dirtied) persist(rt);
}

async function relocateQueued(rt: DocumentsRuntime, from: string, to: string, isDir: boolean): Promise<number> {
  if (from === to) return 0;
  const moves: PathMove[] = [{ from, to }];
  const attachments = isDir ? null : await attachmentsMove(rt.files, from, to);
  const oldNotes = isDir ? await rt.files.listNotesFlat(from) : [from];

  await renameWithAttachments(rt.files, rt.treeOrder, from, to, isDir, attachments, moves);

  const changedTabs = new Set<string>();
  const movedTabIds = rt.store
    .getState()
    .tabs.filter((tab) => tab.path !== null && applyMoves(tab.path, moves) !== tab.path)
    .map((tab) => tab.id);
  applyMovesToTabs(
    rt,
    movedTabIds,
    moves,
    (layouts) => {
      for (const note of oldNotes) {
        const layout = layouts[note];
        if (!layout) continue;
        delete layouts[note];
        layouts[applyMoves(note, moves)] = layout;
      }
    },
    changedTabs,
  );

  const movedNotes = new Set(oldNotes.map((note) => applyMoves(note, moves)));
  const rewritten: RelinkedFile[] = [];
  for (const note of oldNotes) {
    try {
      const file = await relinkFile(rt, note, applyMoves(note, moves), moves);
      if (file) rewritten.push(file);
    } catch (error) {
      console.error("No pude corregir los enlaces de una nota movida:", error);
    }
  }
  const root = rt.store.getState().vaultPath;
  if (root)
    rewritten.push(
      ...(await relinkOtherNotes(rt, root, movedNotes, moves, displayName({ name: baseName(from), isDir }))),
    );

  const linkedTabIds = rt.store
    .getState()
    .tabs.filter(
      (tab) => tab.path !== null && relinkContent(tab.content, tab.path, tab.path, moves).content !== tab.content,
    )
    .map((tab) => tab.id);
  const relinkedTabs = new Set<string>();
  applyMovesToTabs(rt, linkedTabIds, moves, layoutsAfterRewrites(rt, rewritten), relinkedTabs);
  const relinkedTabPaths = [...relinkedTabs].map((id) => tabById(rt, id)?.path);

  const rewrittenPaths = new Set(rewritten.map((file) => file.path));
  markUnwrittenTabs(rt, new Set([...changedTabs, ...relinkedTabs]), rewrittenPaths);

  rt.tabIds.remap(moves);
  moves.forEach((move, index) =>
    emitFileEvent({ kind: "moved", from: move.from, to: move.to, isDirectory: index === 0 ? isDir : true }),
  );
  const others = new Set([...rewrittenPaths, ...relinkedTabPaths]);
  return [...others].filter((path) => path !== undefined && path !== null && !movedNotes.has(path)).length;
}

/**
 * Moves or renames the note or folder `from` to `to` and rewrites the links that reached what
 * moved; answers how many other notes had their links rewritten. Refused with a
 * `HeldElsewhereError` while another window holds it or a note inside it; a failed rename fails
 * with its error and changes nothing.
 */
export async function relocateEntry(rt: DocumentsRuntime, from: string, to: string, isDir: boolean): Promise<number> {
  rt.readAhead.clear();
  await rt.store.getState().settle();
  await guardHeldElsewhere(rt, from, "move");
  return rt.queue.enqueue(() => relocateQueued(rt, from, to, isDir));
}
