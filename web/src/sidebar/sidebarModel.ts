// The sidebar's own state (what the tree shows, the selection, the naming, the drag) and the
// runtime its actions share. One per mounted sidebar; the view draws from the state, the
// actions in this folder change it.
import type { FirstListing } from "./firstListing";
import { createStore, type StoreApi } from "zustand/vanilla";
import type { EditorStoreApi } from "../documents/editorState";
import type { FolderEntry } from "../documents/noteFiles";
import { isSameOrInside } from "../documents/notePaths";
import type { NoteTab } from "../documents/noteTabs";
import type { DropTarget, TreeRow } from "../documents/treeOrder";
import { loadOpenFolders, storeOpenFolders } from "./openFolders";
import { renamingClass } from "../events/rootClasses";

/** The entry being named. */
export interface RenameState {
  path: string;
  /** The name shown in the box when the naming started. */
  value: string;
  /** A placeholder entry just made by the sidebar, still provisional. */
  isNew: boolean;
  /** For a new note: the document that was active before it. */
  previous?: NoteTab;
}

/** The open context menu: at the pointer, on a row or (entry null) on the blank area. */
interface MenuState {
  x: number;
  y: number;
  entry: TreeRow | null;
}

/** What the tree shows. Maps and sets are replaced, never changed in place. */
export interface SidebarState {
  /** The notes folder. */
  root: string | null;
  /** Folder path to its entries in display order; a folder without a listing was not listed yet. */
  listings: ReadonlyMap<string, readonly FolderEntry[]>;
  /** Open folders in the order they were opened; the notes folder is always open and never here. */
  open: ReadonlySet<string>;
  selected: string | null;
  /** Why the notes folder cannot be shown. */
  error: string | null;
  renaming: RenameState | null;
  drop: DropTarget | null;
  /** The entry being dragged out of the tree: its row stays drawn, wherever the tree scrolls. */
  dragging: string | null;
  /** A row to scroll into view once it is laid out; a new request is a new object. */
  reveal: { path: string } | null;
  menu: MenuState | null;
}

/** A mounted sidebar: its state, the window's documents, and the bookkeeping of its async work. */
export interface SidebarRuntime {
  readonly model: StoreApi<SidebarState>;
  readonly editor: EditorStoreApi;
  /** False once the sidebar is removed: late answers are dropped. */
  alive: boolean;
  /** Grows with every change of notes folder, so work begun for the old one can tell. */
  generation: number;
  /** The latest listing asked for per folder; only its answer is kept. */
  readonly listingRequests: Map<string, number>;
  /** The entry being dragged out of the tree. */
  dragged: FolderEntry | null;
  hoverTimer: ReturnType<typeof setTimeout> | null;
  /** A drag entered the tree in the current turn of the event loop. */
  dragEntered: boolean;
  /** The tree body, once drawn: it scrolls. */
  tree: HTMLElement | null;
  /** The notes folder's grant and listing asked for as the page started, if any. */
  readonly firstListing: FirstListing | null;
}

/**
 * A sidebar runtime with the stored open folders and nothing listed; `firstListing` is the
 * notes folder's grant and listing asked for ahead, if any.
 */
export function createSidebar(editor: EditorStoreApi, firstListing: FirstListing | null = null): SidebarRuntime {
  const model = createStore<SidebarState>()(() => ({
    root: null,
    listings: new Map(),
    open: loadOpenFolders(),
    selected: null,
    error: null,
    renaming: null,
    drop: null,
    dragging: null,
    reveal: null,
    menu: null,
  }));
  return {
    model,
    editor,
    alive: true,
    generation: 0,
    listingRequests: new Map(),
    dragged: null,
    hoverTimer: null,
    dragEntered: false,
    tree: null,
    firstListing,
  };
}

/** Puts the "tree-renaming" class on the document root or takes it away. */
export function setRenamingClass(on: boolean): void {
  document.documentElement.classList.toggle(renamingClass, on);
}

/** Whether work begun at `generation` still belongs to the sidebar on screen. */
export function stillCurrent(sb: SidebarRuntime, generation: number): boolean {
  return sb.alive && sb.generation === generation;
}

/** The listed entry at a path, found in its folder's listing. */
export function listedEntry(sb: SidebarRuntime, dir: string, path: string): FolderEntry | undefined {
  return sb.model
    .getState()
    .listings.get(dir)
    ?.find((entry) => entry.path === path);
}

/** Replaces the set of open folders and stores it. */
export function setOpenFolders(sb: SidebarRuntime, open: ReadonlySet<string>): void {
  sb.model.setState({ open });
  storeOpenFolders(open);
}

/** Forgets the listings of a folder and of everything inside it. */
export function forgetListings(sb: SidebarRuntime, path: string): void {
  const listings = new Map(sb.model.getState().listings);
  for (const dir of [...listings.keys()]) if (isSameOrInside(dir, path)) listings.delete(dir);
  sb.model.setState({ listings });
}

/** Closes a folder and everything inside it, and forgets their listings. */
export function forgetFolder(sb: SidebarRuntime, path: string): void {
  const open = [...sb.model.getState().open];
  setOpenFolders(sb, new Set(open.filter((dir) => !isSameOrInside(dir, path))));
  forgetListings(sb, path);
}

/** Selects a path, or nothing. */
export function select(sb: SidebarRuntime, path: string | null): void {
  sb.model.setState({ selected: path });
}

/** Scrolls the row of a path into view (to the nearest edge) once the tree has drawn it. */
export function revealRow(sb: SidebarRuntime, path: string): void {
  sb.model.setState({ reveal: { path } });
}
