// The tree's commands as the keyboard and the context menu ask for them.
import type { FolderEntry } from "../documents/noteFiles";
import type { TreeRow } from "../documents/treeOrder";
import { deleteEntry } from "./treeDelete";
import { reloadTree } from "./folderListing";
import { chooseNotesFolder } from "../documents/notesFolderChoice";
import { newEntryFolder, startNewFolder, startNewNote, startRename } from "./namingStart";
import { listedEntry, revealRow, select, type SidebarRuntime, type SidebarState } from "./sidebarModel";
import { closeFolder, openFolder, toggleFolder } from "./treeFolders";
import type { TreeKeyAction } from "./treeKeys";
import type { TreeMenuAction } from "./treeMenuItems";
import { openNoteFromTree } from "./treeOpen";
import { entryAt, rowIndexOf, rowsKeeper, type VisibleRows } from "./treeRows";

const keepers = new WeakMap<SidebarRuntime, ReturnType<typeof rowsKeeper>>();

/** The rows the tree shows in a state of the sidebar, computed once per listings and open set. */
export function rowsOf(sb: SidebarRuntime, state: SidebarState): VisibleRows {
  let keeper = keepers.get(sb);
  if (keeper === undefined) keepers.set(sb, (keeper = rowsKeeper()));
  return keeper(state.root, state.listings, state.open);
}

/** The rows the tree shows now. */
export function currentRows(sb: SidebarRuntime): VisibleRows {
  return rowsOf(sb, sb.model.getState());
}

/** The visible row of the selected path, if it is visible. */
export function selectedRow(sb: SidebarRuntime): TreeRow | undefined {
  const selected = sb.model.getState().selected;
  const tree = currentRows(sb);
  const index = selected === null ? undefined : rowIndexOf(tree, selected);
  return index === undefined ? undefined : tree.rows.at(index);
}

function entryOfPath(sb: SidebarRuntime, path: string): FolderEntry | undefined {
  const tree = currentRows(sb);
  const index = rowIndexOf(tree, path);
  return index === undefined ? undefined : entryAt(tree, index);
}

/** Runs what a key asked for. */
export function runKeyAction(sb: SidebarRuntime, action: TreeKeyAction): void {
  if (action.kind === "select") {
    const row = currentRows(sb).rows.at(action.index);
    if (row === undefined) return;
    select(sb, row.path);
    revealRow(sb, row.path);
    return;
  }
  const { path } = action;
  if (action.kind === "openFolder") void openFolder(sb, path);
  else if (action.kind === "closeFolder") closeFolder(sb, path);
  else if (action.kind === "toggleFolder") toggleFolder(sb, path);
  else if (action.kind === "openNote") void openNoteFromTree(sb, path);
  else {
    const entry = entryOfPath(sb, path);
    if (entry === undefined) return;
    if (action.kind === "rename") startRename(sb, entry);
    else void deleteEntry(sb, entry);
  }
}

/** Runs a menu item chosen on a row (`row`) or on the blank area (null). */
export function runMenuAction(sb: SidebarRuntime, row: TreeRow | null, action: TreeMenuAction): void {
  const root = sb.model.getState().root;
  const entry = row ? listedEntry(sb, row.parent, row.path) : undefined;
  switch (action) {
    case "open":
      if (row) void openNoteFromTree(sb, row.path);
      return;
    case "toggleFolder":
      if (row) toggleFolder(sb, row.path);
      return;
    case "newNote":
      if (root !== null) void startNewNote(sb, newEntryFolder(row, root));
      return;
    case "newFolder":
      if (root !== null) void startNewFolder(sb, newEntryFolder(row, root));
      return;
    case "rename":
      if (entry) startRename(sb, entry);
      return;
    case "delete":
      if (entry) void deleteEntry(sb, entry);
      return;
    case "reload":
      void reloadTree(sb);
      return;
    case "changeFolder":
      void chooseNotesFolder(sb.editor, "other");
      return;
  }
}
