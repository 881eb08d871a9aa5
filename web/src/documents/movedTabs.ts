// The open documents' side of a move: their paths, titles, links and indent levels follow in
// one store update, which the editor recognises as a relink by the moves pending meanwhile, and
// their record of the file's text follows a rewrite made on disk.
import type { DocumentsRuntime } from "./editorState";
import { applyMoves, relinkContent, type PathMove } from "./linkRelinker";
import { baseName } from "./notePaths";
import { contentFingerprint, indentLayoutOf, mapIndentLevels, type IndentLayout, type NoteTab } from "./noteTabs";
import { clearPendingMoves, setPendingMoves } from "./pendingMoves";
import { persist } from "./storeActions";

/** Changes a copy of `layoutsByPath` inside the update that moves the open documents. */
export type LayoutEdit = (layouts: Record<string, IndentLayout>) => void;

/**
 * Rewrites the documents `tabIds` for the moves in one store update: path, title, links and
 * indent levels, with their stored layouts; `editLayouts` changes the layouts first. The moves
 * are registered as pending during the update, so the editor replays the rewrite on its own
 * state instead of taking it for an edit. `changed` collects the ids whose text changed.
 */
export function applyMovesToTabs(
  rt: DocumentsRuntime,
  tabIds: readonly string[],
  moves: readonly PathMove[],
  editLayouts: LayoutEdit,
  changed?: Set<string>,
): void {
  const ids = new Set(tabIds);
  for (const id of ids) setPendingMoves(id, moves);
  try {
    rt.store.setState((state) => {
      const layouts = { ...state.layoutsByPath };
      editLayouts(layouts);
      const tabs = state.tabs.map((tab): NoteTab => {
        if (!ids.has(tab.id) || tab.path === null) return tab;
        const path = applyMoves(tab.path, moves);
        const rewrite = relinkContent(tab.content, tab.path, path, moves);
        if (path === tab.path && rewrite.content === tab.content) return tab;
        const levels = mapIndentLevels(tab.indentLevels, rewrite.mapPosition);
        if (path !== tab.path) delete layouts[tab.path];
        layouts[path] = indentLayoutOf(tab, rewrite.content, levels);
        if (rewrite.content !== tab.content) changed?.add(tab.id);
        return { ...tab, path, title: baseName(path), content: rewrite.content, indentLevels: levels };
      });
      return { tabs, layoutsByPath: layouts };
    });
  } finally {
    for (const id of ids) clearPendingMoves(id);
  }
  persist(rt);
}

/**
 * The file at `path` now holds `newText` instead of `oldText`: documents that knew the old text
 * as the file's take the new one, so their next save does not see an outside change.
 */
export function adoptRelinkedDisk(rt: DocumentsRuntime, path: string, oldText: string, newText: string): void {
  const before = contentFingerprint(oldText);
  const after = contentFingerprint(newText);
  if (!rt.store.getState().tabs.some((tab) => tab.path === path && tab.disk === before)) return;
  rt.store.setState((state) => ({
    tabs: state.tabs.map((tab) => (tab.path === path && tab.disk === before ? { ...tab, disk: after } : tab)),
  }));
}
