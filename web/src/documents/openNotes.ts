// Making a document active: a new note, or a note file claimed for this window and read. Each
// call takes a generation number; one that finds a later call has started gives up.
import { emitFileEvent } from "./changeBus";
import type { DocumentsRuntime } from "./editorState";
import { baseName, stripNoteExtension } from "./notePaths";
import { displayTitle, hasUnsavedContent, keptTabs, newTabId, untitledTitle, type NoteTab } from "./noteTabs";
import { NotTextFileError } from "./noteText";
import { notify } from "./pageNotices";
import { readOutcome } from "./readAhead";
import { saveFailedNotice } from "./saveNotices";
import { tabById } from "./storeActions";
import { explainReadError, joinSentences } from "./writeErrors";

/** After another document became active: the one left behind is saved, or the user told why not. */
function afterLeavingTab(rt: DocumentsRuntime, previousId: string | null): void {
  const state = rt.store.getState();
  if (previousId === null || previousId === state.activeTabId) return;
  const tab = tabById(rt, previousId);
  if (!tab || !hasUnsavedContent(tab)) return;
  if (tab.failed) {
    notify(saveFailedNotice(displayTitle(tab)));
  } else if (tab.path === null && !tab.folder && !state.vaultPath) {
    notify(
      `«${displayTitle(tab)}» quedó a salvo en esta computadora: elegí una carpeta para tus notas y se guarda sola ahí.`,
    );
  } else {
    rt.timers.scheduleAutosave(previousId);
  }
}

// The snapshot with a note just shown is written shortly after, not before the note is drawn:
// writing it turns every open note's whole text into JSON, and the note is on disk as it
// stands. Edits still waiting for their snapshot are written first, as they were made before.
function show(rt: DocumentsRuntime, tabId: string, previousId: string | null): void {
  rt.snapshot.flush();
  rt.store.setState((state) => ({ tabs: keptTabs(state.tabs, tabId), activeTabId: tabId, tessaroOpen: false }));
  afterLeavingTab(rt, previousId);
  rt.snapshot.soon();
}

function showNew(rt: DocumentsRuntime, tab: NoteTab, previousId: string | null): void {
  rt.snapshot.flush();
  rt.store.setState((state) => ({
    tabs: [...keptTabs(state.tabs, tab.id), tab],
    activeTabId: tab.id,
    tessaroOpen: false,
  }));
  afterLeavingTab(rt, previousId);
  rt.snapshot.soon();
}

/** Starts a new document after saving the active one; null when a later open overtook it. */
export async function newNote(
  rt: DocumentsRuntime,
  content = "",
  title = untitledTitle,
  folder?: string,
): Promise<string | null> {
  const latest = rt.opens.next();
  const previousId = rt.store.getState().activeTabId;
  await rt.store.getState().settle();
  if (!latest()) return null;
  const tab: NoteTab = {
    id: newTabId(),
    path: null,
    title,
    content,
    dirty: false,
    indentModelVersion: content !== "" ? 2 : 3,
  };
  if (folder !== undefined) tab.folder = folder;
  showNew(rt, tab, previousId);
  if (content !== "") rt.timers.scheduleAutosave(tab.id);
  return tab.id;
}

function nameOf(path: string): string {
  return stripNoteExtension(baseName(path));
}

async function readFailureNotice(rt: DocumentsRuntime, path: string, error: unknown): Promise<string> {
  if (error instanceof NotTextFileError) {
    return `${error.message}, así que no se abrió y quedó como estaba. Para verlo, en el Finder hacé clic derecho sobre el archivo, elegí «Abrir con» y otra app.`;
  }
  if (!(await rt.files.pathExists(path))) {
    return `No encontré «${nameOf(path)}». Puede que la hayan movido o borrado; la nota que tenías abierta sigue igual.`;
  }
  console.error("No pude abrir la nota:", path, error);
  return joinSentences(
    `No pude abrir «${nameOf(path)}»; la nota que tenías abierta sigue igual`,
    explainReadError(error),
  );
}

/**
 * Shows a note: claimed for this window, read while the active one is saved (or refreshed once
 * saved), and shown.
 */
export async function openPath(rt: DocumentsRuntime, path: string): Promise<void> {
  if (rt.deletion.covers(path)) return;
  const latest = rt.opens.next();
  const previousId = rt.store.getState().activeTabId;
  const overtaken = (): boolean => !latest() || rt.deletion.covers(path);
  const withPath = (): NoteTab | undefined => rt.store.getState().tabs.find((tab) => tab.path === path);
  const ahead = rt.readAhead.take(path);
  // The note left behind is saved while the claim runs: it is saved before another note shows
  // either way, and a claim that fails leaves it saved early, as its autosave would have.
  const settling = rt.store.getState().activeTab()?.path !== path ? rt.store.getState().settle() : null;
  // An open that ends at its claim never awaits the save: a failure of it is not left unheard.
  // An open that goes on still awaits it and meets the same failure.
  settling?.catch(() => undefined);

  if (!withPath()) {
    const answer = await rt.claims.claim(path);
    if (answer === "falta" && latest()) {
      notify(
        `No encontré «${nameOf(path)}». Puede que la hayan movido o borrado; la nota que tenías abierta sigue igual.`,
      );
    }
    if (answer !== "aqui" || !latest()) return;
    rt.claims.confirm(path);
  }
  // A note not open yet is read while the one left behind is saved (or was read from the press
  // of the click that opens it): they are different files, and the read answers only after the
  // save, as before.
  const reading = withPath() ? null : (ahead ?? readOutcome(rt.files.readNoteText(path)));
  await settling;
  if (overtaken()) return;
  emitFileEvent({ kind: "opened", path });

  const open = withPath();
  if (open) {
    await rt.store.getState().refreshFromDisk([open.id]);
    if (overtaken()) return;
    const still = withPath();
    if (still) show(rt, still.id, previousId);
    else await openPath(rt, path);
    return;
  }

  const outcome = await (reading ?? readOutcome(rt.files.readNoteText(path)));
  if ("error" in outcome) {
    // Opening an empty document over an unreadable file would invite a save over it: nothing
    // opens, and the user is told why.
    const notice = await readFailureNotice(rt, path, outcome.error);
    if (latest()) notify(notice);
    return;
  }
  const { text, disk } = outcome;
  if (overtaken()) return;
  const appeared = withPath();
  if (appeared) {
    show(rt, appeared.id, previousId);
    return;
  }
  const layout = rt.store.getState().layoutsByPath[path];
  const matches = layout !== undefined && layout.fingerprint === disk;
  const remembered = rt.tabIds.of(path);
  const id = remembered !== undefined && !tabById(rt, remembered) ? remembered : newTabId();
  rt.tabIds.remember(path, id);
  showNew(
    rt,
    {
      id,
      path,
      title: baseName(path),
      content: text,
      dirty: false,
      disk,
      indentLevels: matches ? layout.indentLevels : [],
      indentModelVersion: matches && layout.version === 3 ? 3 : 2,
    },
    previousId,
  );
}

/** Starts reading a note not open yet, for the `openPath` of it that follows. */
export function readNoteAhead(rt: DocumentsRuntime, path: string): void {
  if (rt.store.getState().tabs.some((tab) => tab.path === path)) return;
  rt.readAhead.start(path, readOutcome(rt.files.readNoteText(path)));
}
