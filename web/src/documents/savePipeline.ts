// Writing documents to their note files. Every write runs in the FileWorkQueue; a save takes the
// text when its task starts and marks the document clean only if nothing was typed meanwhile.
// Text is never lost: a file changed by someone else is first kept as a "(versión de afuera)"
// note, and a document whose file another window holds continues as a note of its own.
import { emitFileEvent } from "./changeBus";
import type { DocumentsRuntime, SaveTabOptions } from "./editorState";
import { relinkContent, type RelinkResult } from "./linkRelinker";
import { afterPathChosen } from "./noteFiles";
import { baseName, conflictCopyName, dirName, isNoteFileName, joinPath } from "./notePaths";
import {
  contentFingerprint,
  displayTitle,
  hasUnsavedContent,
  indentLayoutOf,
  keptTabs,
  mapIndentLevels,
  sanitizeNoteName,
  type NoteTab,
} from "./noteTabs";
import { decideSave, isOutsideVersion, savedRecord, type SaveAction } from "./saveDecision";
import {
  bothKeptNotice,
  copyKeptWriteFailedNotice,
  forkedNotice,
  outsideVersionLabel,
  saveFailedNotice,
  saveSentences,
  windowVersionTitle,
} from "./saveNotices";
import { alertUser, notify, refreshTree } from "./pageNotices";
import { persist, replaceTab, tabById } from "./storeActions";

function distinctFolders(...folders: Array<string | null | undefined>): string[] {
  return [...new Set(folders.filter((folder): folder is string => !!folder))];
}

/** The document continues as a new note beside its file, which another window now holds. */
export function forkAsWindowVersion(rt: DocumentsRuntime, tabId: string): NoteTab | undefined {
  const tab = tabById(rt, tabId);
  if (!tab || tab.path === null) return tab;
  const { disk: _disk, ...rest } = tab;
  const fork: NoteTab = {
    ...rest,
    path: null,
    folder: dirName(tab.path),
    dirty: true,
    failed: false,
    title: windowVersionTitle(displayTitle(tab)),
  };
  replaceTab(rt, fork);
  return fork;
}

/** Marks a failed save, keeps the snapshot and tries again in five seconds. */
function markSaveFailed(rt: DocumentsRuntime, tabId: string): void {
  const tab = tabById(rt, tabId);
  if (!tab) return;
  replaceTab(rt, { ...tab, failed: true });
  persist(rt);
  rt.timers.scheduleRetry(tabId);
  if (!tab.failed && rt.store.getState().activeTabId !== tabId) notify(saveFailedNotice(displayTitle(tab)));
}

/** Keeps a text found in the file as a new note beside it, named "… (versión de afuera)". */
async function writeConflictCopy(rt: DocumentsRuntime, path: string, fileText: string): Promise<string> {
  const { stem, ext } = conflictCopyName(path, outsideVersionLabel);
  let failure: unknown = new Error(saveSentences.noNotesFolder);
  for (const folder of distinctFolders(dirName(path), rt.store.getState().vaultPath)) {
    try {
      return await rt.files.createNoteWithText(folder, stem, fileText, ext);
    } catch (error) {
      failure = error;
    }
  }
  throw failure;
}

/**
 * Writes the text over the note file unless the file holds a version this window never saw:
 * that one is first kept as a conflict copy. `onDiskAdopted` hears the file's fingerprint for a
 * document held outside the store.
 */
export async function writeWithConflictCheck(
  rt: DocumentsRuntime,
  tab: NoteTab,
  path: string,
  text: string,
  announce: boolean,
  onDiskAdopted?: (disk: string) => void,
): Promise<void> {
  let fileText: string | null = null;
  try {
    fileText = await rt.files.readNoteText(path);
  } catch (error) {
    if (await rt.files.pathExists(path)) throw error;
  }
  let copy: string | null = null;
  if (isOutsideVersion(fileText, text, tab.disk)) {
    copy = await writeConflictCopy(rt, path, fileText);
    refreshTree();
    const disk = contentFingerprint(fileText);
    const current = tabById(rt, tab.id);
    if (current) replaceTab(rt, { ...current, disk });
    onDiskAdopted?.(disk);
  }
  const title = displayTitle(tab);
  const knewFile = tab.disk !== undefined;
  try {
    await rt.files.writeNoteText(path, text, announce);
  } catch (error) {
    if (copy !== null) notify(copyKeptWriteFailedNotice(title, knewFile, copy));
    throw error;
  }
  if (copy !== null) notify(bothKeptNotice(title, knewFile, copy));
}

/**
 * Creates the note of a document without path in its folder, else in the notes folder. Written
 * elsewhere than the folder it was meant for, its relative links are rewritten for that place.
 */
async function saveAsNewNote(
  rt: DocumentsRuntime,
  tab: NoteTab,
  text: string,
  announce: boolean,
): Promise<{ path: string; written?: RelinkResult }> {
  const stem = sanitizeNoteName(tab.title);
  let failure: unknown = new Error(saveSentences.noNotesFolder);
  for (const folder of distinctFolders(tab.folder, rt.store.getState().vaultPath)) {
    const written =
      tab.folder && folder !== tab.folder
        ? relinkContent(text, joinPath(tab.folder, `${stem}.md`), joinPath(folder, `${stem}.md`))
        : undefined;
    try {
      const path = await rt.files.createNoteWithText(folder, stem, written?.content ?? text, ".md", announce);
      return written ? { path, written } : { path };
    } catch (error) {
      failure = error;
    }
  }
  throw failure;
}

/** Where a save wrote the document's text, and the rewrite of its links when it went elsewhere. */
interface WrittenText {
  path: string;
  written?: RelinkResult;
}

// Carries the decision out for the document as taken, with its text as the save took it; null
// when nothing was written.
async function carryOut(
  rt: DocumentsRuntime,
  taken: NoteTab,
  text: string,
  action: SaveAction,
  announce: boolean,
): Promise<WrittenText | null> {
  switch (action.kind) {
    case "nothing":
      return null;
    case "settled":
      if (announce && rt.silentSaves.forget(action.path)) emitFileEvent({ kind: "changed", path: action.path });
      if (taken.failed) replaceTab(rt, { ...tabById(rt, taken.id)!, failed: false });
      return null;
    case "newNote":
      return saveAsNewNote(rt, taken, text, announce);
    case "overwrite": {
      if (await rt.claims.take(action.path)) {
        await writeWithConflictCheck(rt, taken, action.path, text, announce);
        return { path: action.path };
      }
      const title = displayTitle(taken);
      const fork = forkAsWindowVersion(rt, taken.id) ?? taken;
      const saved = await saveAsNewNote(rt, fork, text, announce);
      refreshTree();
      notify(forkedNotice(title, saved.path));
      return saved;
    }
  }
}

// The store learns what was written: the document's record, its layout, its claim and its id.
function recordWritten(
  rt: DocumentsRuntime,
  taken: NoteTab,
  text: string,
  { path, written }: WrittenText,
  announce: boolean,
): void {
  const textWritten = written?.content ?? text;
  rt.silentSaves.written(path, announce);
  rt.claims.confirm(path);
  rt.store.setState((state) => {
    // Levels of a text whose links were rewritten move with it, or they would land on wrong lines.
    const levels = written ? mapIndentLevels(taken.indentLevels, written.mapPosition) : (taken.indentLevels ?? []);
    const layoutsByPath = { ...state.layoutsByPath, [path]: indentLayoutOf(taken, textWritten, levels) };
    const current = state.tabs.find((tab) => tab.id === taken.id);
    if (!current) return { layoutsByPath };
    const saved = savedRecord(current, path, text, textWritten);
    return {
      layoutsByPath,
      tabs: keptTabs(
        state.tabs.map((tab) => (tab.id === taken.id ? saved : tab)),
        state.activeTabId,
      ),
    };
  });
  if (written && written.content !== text) {
    const current = tabById(rt, taken.id);
    if (current && current.content === text) {
      replaceTab(rt, {
        ...current,
        content: written.content,
        dirty: false,
        indentLevels: mapIndentLevels(current.indentLevels, written.mapPosition),
      });
    }
  }
  rt.tabIds.remember(path, taken.id);
  persist(rt);
  if (taken.path === null) refreshTree();
}

async function writeQueued(rt: DocumentsRuntime, tabId: string, announce: boolean, create: boolean): Promise<boolean> {
  const taken = tabById(rt, tabId);
  if (!taken) return true;
  const text = taken.content;
  let written: WrittenText | null;
  try {
    written = await carryOut(rt, taken, text, decideSave(taken, text, create), announce);
  } catch (error) {
    console.error("No se pudo guardar:", error);
    markSaveFailed(rt, tabId);
    return false;
  }
  if (written === null) return true;
  recordWritten(rt, taken, text, written, announce);
  const after = tabById(rt, tabId);
  return !after || !after.dirty;
}

/** Saves a document; true when nothing of it is left unsaved afterwards. */
export async function saveTab(rt: DocumentsRuntime, tabId: string, options: SaveTabOptions = {}): Promise<boolean> {
  const announce = options.announce ?? true;
  await rt.queue.drained();
  const state = rt.store.getState();
  const tab = state.tabs.find((candidate) => candidate.id === tabId);
  if (!tab) return true;
  if (!rt.files.onDisk || rt.saveDialogs.has(tabId)) return !hasUnsavedContent(tab);
  if (tab.path === null && !tab.folder && !state.vaultPath) {
    if (options.ask && (tab.content !== "" || options.create)) return state.saveTabAs(tabId);
    return tab.content === "";
  }
  rt.timers.cancelRetry(tabId);
  return rt.queue.enqueue(() => writeQueued(rt, tabId, announce, options.create ?? false));
}

function proposedName(tab: NoteTab): string {
  if (tab.path !== null) return tab.path;
  if (isNoteFileName(tab.title)) return tab.title;
  return `${tab.title || "nota"}.md`;
}

async function saveAsQueued(
  rt: DocumentsRuntime,
  tabId: string,
  oldPath: string | null,
  chosen: string,
): Promise<boolean> {
  const taken = tabById(rt, tabId);
  if (!taken || taken.path !== oldPath) {
    notify(saveSentences.saveAsChanged);
    return false;
  }
  if (!(await rt.claims.take(chosen))) {
    alertUser(saveSentences.saveAsHeldElsewhere);
    return false;
  }
  const rewrite = (content: string): RelinkResult => relinkContent(content, oldPath, chosen);
  const first = rewrite(taken.content);
  const levels = mapIndentLevels(taken.indentLevels, first.mapPosition);
  await rt.files.writeNoteText(chosen, first.content, true);
  await afterPathChosen(chosen);
  rt.silentSaves.forget(chosen);
  rt.tabIds.remember(chosen, tabId);
  const current = tabById(rt, tabId);
  if (!current || current.path !== oldPath) return false;
  rt.store.setState((state) => {
    const again = rewrite(current.content);
    const { folder: _folder, ...rest } = current;
    const saved: NoteTab = {
      ...rest,
      path: chosen,
      title: baseName(chosen),
      content: again.content,
      indentLevels: mapIndentLevels(current.indentLevels, again.mapPosition),
      failed: false,
      disk: contentFingerprint(first.content),
      dirty: current.content !== taken.content,
    };
    return {
      layoutsByPath: { ...state.layoutsByPath, [chosen]: indentLayoutOf(taken, first.content, levels) },
      tabs: state.tabs.map((tab) => (tab.id === tabId ? saved : tab)),
    };
  });
  persist(rt);
  return true;
}

async function saveAsAnswer(rt: DocumentsRuntime, tabId: string): Promise<boolean> {
  await rt.queue.drained();
  const tab = tabById(rt, tabId);
  if (!tab) return false;
  try {
    rt.timers.cancel(tabId);
    const chosen = await rt.saveDialogs.during(tabId, () =>
      rt.files.pickSavePath(
        proposedName(tab),
        tab.path !== null ? undefined : (rt.store.getState().vaultPath ?? undefined),
      ),
    );
    if (chosen === null) return false;
    const target = chosen;
    if (rt.store.getState().tabs.some((other) => other.id !== tabId && other.path === target)) {
      alertUser(saveSentences.saveAsUnsavedTarget);
      return false;
    }
    return await rt.queue.enqueue(() => saveAsQueued(rt, tabId, tab.path, target));
  } catch (error) {
    console.error("Error al guardar como:", error);
    alertUser(saveSentences.saveAsFailed);
    return false;
  }
}

/** Saves a document under a path chosen in the save dialog; the old file stays where it was. */
export async function saveTabAs(rt: DocumentsRuntime, tabId: string): Promise<boolean> {
  const saved = await saveAsAnswer(rt, tabId);
  if (!saved) {
    const tab = tabById(rt, tabId);
    if (tab && hasUnsavedContent(tab)) rt.timers.scheduleAutosave(tabId);
  }
  return saved;
}

/** Saves the active document now. */
export async function settle(rt: DocumentsRuntime): Promise<void> {
  const activeId = rt.store.getState().activeTabId;
  if (activeId === null || !tabById(rt, activeId)) return;
  rt.timers.cancel(activeId);
  await saveTab(rt, activeId);
}

/** Saves, one after the other, every document that needs it. */
export async function saveAll(rt: DocumentsRuntime): Promise<void> {
  for (const tab of rt.store.getState().tabs) {
    if (!hasUnsavedContent(tab) && !(tab.path !== null && rt.silentSaves.has(tab.path))) continue;
    rt.timers.cancel(tab.id);
    await saveTab(rt, tab.id);
  }
}

/** Keeps the snapshot and, inside the desktop shell, saves everything. */
export async function persistAndSaveAll(rt: DocumentsRuntime): Promise<void> {
  if (persist(rt) && rt.files.onDisk) await saveAll(rt);
}
