// Text that reached a note file from elsewhere: the mirror's downloads, and whatever another
// program wrote while the window was away.
import type { DocumentsRuntime } from "./editorState";
import { contentFingerprint, type NoteTab } from "./noteTabs";
import { persist, replaceTab, tabById } from "./storeActions";

function withoutLayout<T>(layouts: Record<string, T>, path: string): Record<string, T> {
  const { [path]: _dropped, ...rest } = layouts;
  return rest;
}

/** Another writer replaced a note file: clean documents of it take the text; dirty ones stay. */
export function diskChanged(rt: DocumentsRuntime, path: string, text: string): void {
  rt.readAhead.drop(path);
  const disk = contentFingerprint(text);
  rt.store.setState((state) => ({
    tabs: state.tabs.map((tab): NoteTab =>
      tab.path === path && !tab.dirty
        ? { ...tab, content: text, disk, failed: false, indentLevels: [], indentModelVersion: 2 }
        : tab,
    ),
    layoutsByPath: withoutLayout(state.layoutsByPath, path),
  }));
  persist(rt);
}

async function refreshOne(rt: DocumentsRuntime, tabId: string, path: string): Promise<boolean> {
  if (rt.deletion.covers(path) || tabById(rt, tabId)?.path !== path) return false;
  let fileText: string;
  try {
    fileText = await rt.files.readNoteText(path);
  } catch {
    return false;
  }
  const tab = tabById(rt, tabId);
  if (!tab || tab.path !== path) return false;
  const disk = contentFingerprint(fileText);
  if (tab.dirty) return fileText !== tab.content && disk !== tab.disk;
  if (fileText === tab.content) {
    if (tab.disk !== disk) replaceTab(rt, { ...tab, disk });
    return false;
  }
  rt.store.setState((state) => {
    const layout = state.layoutsByPath[path];
    const matches = layout !== undefined && layout.fingerprint === disk;
    const refreshed: NoteTab = {
      ...tab,
      content: fileText,
      disk,
      failed: false,
      indentLevels: matches ? layout.indentLevels : [],
      indentModelVersion: matches && layout.version === 3 ? 3 : 2,
    };
    return {
      tabs: state.tabs.map((old) => (old.id === tabId ? refreshed : old)),
      layoutsByPath: matches ? state.layoutsByPath : withoutLayout(state.layoutsByPath, path),
    };
  });
  persist(rt);
  return false;
}

/**
 * Reads the open notes again (only those of `tabIds` when given). Clean documents take a changed
 * file's text; a dirty one whose file changed is saved, which keeps the other text as a copy.
 */
export async function refreshFromDisk(rt: DocumentsRuntime, tabIds?: readonly string[]): Promise<void> {
  if (!rt.files.onDisk || /windows/i.test(navigator.userAgent)) return;
  const targets = rt.store
    .getState()
    .tabs.filter((tab) => tab.path !== null && (!tabIds || tabIds.includes(tab.id)))
    .map((tab) => ({ id: tab.id, path: tab.path! }));
  const conflicted: string[] = [];
  for (const { id, path } of targets) {
    if (await rt.queue.enqueue(() => refreshOne(rt, id, path))) conflicted.push(id);
  }
  for (const id of conflicted) {
    rt.timers.cancel(id);
    await rt.store.getState().saveTab(id);
  }
}
