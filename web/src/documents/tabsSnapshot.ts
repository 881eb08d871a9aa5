// The persistent part of the store: the TabsSnapshot in local storage, so that unsaved text
// survives a closed window, an ended program or a failed save.
import { baseName } from "./notePaths";
import {
  contentFingerprint,
  emptyTab,
  keptTabs,
  newTabId,
  untitledTitle,
  type IndentLayout,
  type IndentLevel,
  type NoteTab,
} from "./noteTabs";

/** The storage key of the main window's snapshot. */
export const mainTabsStorageKey = "corvela_editor_tabs";
const folderTabsStoragePrefix = "corvela_editor_ventana_carpeta:";

/** The storage key of this window's snapshot: a folder window's carries its folder. */
export function tabsStorageKey(boundFolder: string | null): string {
  return boundFolder === null ? mainTabsStorageKey : folderTabsStoragePrefix + boundFolder;
}

/** The part of the store the snapshot holds. */
interface SnapshotState {
  vaultPath: string | null;
  sidebarOpen: boolean;
  activeTabId: string | null;
  tabs: NoteTab[];
  layoutsByPath: Record<string, IndentLayout>;
}

function storedTab(tab: NoteTab): Record<string, unknown> {
  const stored: Record<string, unknown> = {
    id: tab.id,
    path: tab.path,
    title: tab.title,
    content: tab.content,
    dirty: tab.dirty,
  };
  if (tab.disk !== undefined) stored.disk = tab.disk;
  if (tab.folder !== undefined) stored.folder = tab.folder;
  if (tab.indentLevels !== undefined) stored.indentLevels = tab.indentLevels;
  if (tab.indentModelVersion !== undefined) stored.indentModelVersion = tab.indentModelVersion;
  return stored;
}

/** The snapshot's JSON text; `extraTabs` are documents held outside the store during a delete. */
export function snapshotText(state: SnapshotState, extraTabs: readonly NoteTab[] = []): string {
  return JSON.stringify({
    vaultPath: state.vaultPath,
    sidebarOpen: state.sidebarOpen,
    activeTabId: state.activeTabId,
    tabs: [...state.tabs, ...extraTabs].map(storedTab),
    layoutsByPath: state.layoutsByPath,
  });
}

type Loose = Record<string, unknown>;

function isRecord(value: unknown): value is Loose {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function nonEmptyText(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

function restoredLayouts(value: unknown): Record<string, IndentLayout> {
  const layouts: Record<string, IndentLayout> = {};
  if (!isRecord(value)) return layouts;
  for (const [path, stored] of Object.entries(value)) {
    if (!isRecord(stored) || typeof stored.fingerprint !== "string" || !Array.isArray(stored.indentLevels)) continue;
    const indentLevels = stored.indentLevels.filter(
      (entry): entry is IndentLevel =>
        isRecord(entry) &&
        Number.isInteger(entry.from) &&
        typeof entry.level === "number" &&
        Number.isFinite(entry.level),
    );
    const layout: IndentLayout = { fingerprint: stored.fingerprint, indentLevels };
    if (stored.version === 3) layout.version = 3;
    layouts[path] = layout;
  }
  return layouts;
}

function restoredTab(stored: Loose): NoteTab {
  const path = typeof stored.path === "string" ? stored.path : null;
  const content = typeof stored.content === "string" ? stored.content : "";
  const dirty = stored.dirty === true;
  const tab: NoteTab = {
    id: nonEmptyText(stored.id) ?? newTabId(),
    path,
    title: nonEmptyText(stored.title) ?? (path !== null ? nonEmptyText(baseName(path)) : undefined) ?? untitledTitle,
    content,
    dirty,
    // The levels were written by this page; they are carried, not checked.
    indentLevels: Array.isArray(stored.indentLevels) ? (stored.indentLevels as IndentLevel[]) : [],
  };
  if (typeof stored.disk === "string") tab.disk = stored.disk;
  else if (!dirty) tab.disk = contentFingerprint(content);
  const folder = nonEmptyText(stored.folder);
  if (folder !== undefined) tab.folder = folder;
  if (stored.indentModelVersion === 3 || stored.indentModelVersion === 2)
    tab.indentModelVersion = stored.indentModelVersion;
  return tab;
}

function fresh(): SnapshotState {
  const tab = emptyTab();
  return { vaultPath: null, sidebarOpen: true, activeTabId: tab.id, tabs: [tab], layoutsByPath: {} };
}

function restored(text: string | null): SnapshotState {
  if (text === null) return fresh();
  const snapshot: unknown = JSON.parse(text);
  if (!isRecord(snapshot)) return fresh();
  const tabs = (Array.isArray(snapshot.tabs) ? snapshot.tabs : []).filter(isRecord).map(restoredTab);
  if (tabs.length === 0) tabs.push(emptyTab());
  const activeTabId = tabs.some((tab) => tab.id === snapshot.activeTabId)
    ? (snapshot.activeTabId as string)
    : tabs[0]!.id;
  return {
    vaultPath: typeof snapshot.vaultPath === "string" ? snapshot.vaultPath : null,
    sidebarOpen: typeof snapshot.sidebarOpen === "boolean" ? snapshot.sidebarOpen : true,
    activeTabId,
    tabs: keptTabs(tabs, activeTabId),
    layoutsByPath: restoredLayouts(snapshot.layoutsByPath),
  };
}

/**
 * The store's documents from a stored snapshot text (null when there is none). Whatever cannot be
 * read gives one empty "Sin título" document; a folder window keeps its own folder, sidebar open.
 */
export function restoreSnapshot(text: string | null, boundFolder: string | null): SnapshotState {
  let state: SnapshotState;
  try {
    state = restored(text);
  } catch {
    state = fresh();
  }
  return boundFolder === null ? state : { ...state, vaultPath: boundFolder, sidebarOpen: true };
}

/** The main window's notes folder from its snapshot, or null when there is none to read. */
export function vaultPathOfSnapshot(text: string | null): string | null {
  try {
    const snapshot: unknown = text === null ? null : JSON.parse(text);
    return isRecord(snapshot) ? (nonEmptyText(snapshot.vaultPath) ?? null) : null;
  } catch {
    return null;
  }
}
