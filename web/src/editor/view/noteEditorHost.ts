// The note editor without React: one editor view over the active note, the states of the notes
// left behind, the store subscription, and the page's requests to the editor.
import { EditorState, Transaction, type EditorSelection, type Text } from "@codemirror/state";
import { isolateHistory, redoDepth, undoDepth } from "@codemirror/commands";
import { EditorView } from "@codemirror/view";
import type { AttachableFile } from "../../documents/attachments";
import type { EditorState as StoreState, EditorStoreApi } from "../../documents/editorState";
import type { PathMove } from "../../documents/linkRelinker";
import { currentIndentModel } from "../../documents/noteFiles";
import type { IndentLevel } from "../../documents/noteTabs";
import type { ClipboardCommand } from "../../events/pageEvents";
import { appearanceKey, appearanceRemeasure } from "../measure";
import { runClipboardCommand, type ClipboardAccess } from "../clipboard";
import { showCursorRing } from "./cursorRing";
import { docText } from "./docText";
import { EditorStateCache } from "./editorStateCache";
import type { ImageServices, LinkOpener } from "../links";
import { insertCheckbox, insertPill, insertText } from "../keys";
import { layoutOnly, normalizeIndentLevels, noteDoc } from "../lines";
import {
  attachFromSlash,
  linkNoteFromSlash,
  type MentionRowReader,
  type MentionSource,
  type SlashCommandContext,
  type SlashCommandId,
  type SlashEnvironment,
} from "../completions";
import { noteExtensions } from "./noteExtensions";
import { noteNameOf } from "./noteName";
import { storeChangeFor } from "./storeSync";
import { reportedLevels } from "./writeBack";
import { renamingClass } from "../../events/rootClasses";

/** What the host needs of the page. */
export interface NoteEditorServices {
  store: EditorStoreApi;
  pendingMovesOf(tabId: string): readonly PathMove[] | undefined;
  /** Link opening, except the note path, which the host reads from the store. */
  opener: Omit<LinkOpener, "notePath">;
  cursorNoticeEnabled(): boolean;
  /** Runs disk work in the window's file work queue. */
  enqueueFileWork<T>(task: () => Promise<T>): Promise<T>;
  /** How menu commands reach the clipboard. */
  clipboard: ClipboardAccess;
  /** Reads the users of an institution for mentions; none offers no mentions. */
  mentionRows?: MentionRowReader | null;
}

/** An open slash dialog: the command and where it was given. */
export interface SlashDialogState extends SlashCommandContext {
  mode: SlashCommandId;
}

/** Where a right-click goes. */
export interface MenuCallbacks {
  onContextMenu(x: number, y: number): void;
  onQuickMenu(x: number, y: number): void;
}

/** Levels of an older model brought up to date when a note was shown, not yet in the store. */
interface DueLevels {
  view: EditorView;
  tabId: string;
  content: string;
  levels: IndentLevel[];
}

interface PendingRightClick {
  selection: EditorSelection;
  x: number;
  y: number;
}

/** One note editor in a host element. */
export class NoteEditorHost {
  view: EditorView | null = null;
  readonly cache = new EditorStateCache();
  private tabId: string | null = null;
  private unsubscribe: (() => void) | null = null;
  private appearance = "";
  private pending: PendingRightClick | null = null;
  /** The view shown whose first frame has not come yet, and whether it takes the focus then. */
  private undrawn: EditorView | null = null;
  private focusWhenDrawn = false;
  private dueLevels: DueLevels | null = null;
  /** The open slash dialog, or null. */
  slash: SlashDialogState | null = null;
  private slashListener: (state: SlashDialogState | null) => void = () => {};

  constructor(
    readonly host: HTMLElement,
    private readonly services: NoteEditorServices,
    private readonly menus: () => MenuCallbacks,
  ) {
    host.addEventListener("mousedown", this.onPress, true);
    host.addEventListener("contextmenu", this.onContextMenu);
  }

  /** Shows the note `tabId` (none: no view). */
  show(tabId: string | null): void {
    this.leave();
    if (tabId === null) return;
    const { store } = this.services;
    const tab = store.getState().tabs.find((candidate) => candidate.id === tabId);
    const content = tab?.content ?? "";
    // One text for the levels and the state, so that its line pass is taken once.
    const text = noteDoc(content);
    const levels = normalizeIndentLevels(text, tab?.indentLevels, tab?.indentModelVersion);
    const cached = this.cache.get(tabId);
    const same = cached !== undefined && cached.doc.length === content.length && cached.doc.toString() === content;
    const state = same
      ? cached
      : this.createState(tabId, text, levels, tab?.path ?? null, noteNameOf(tab ?? { title: "" }));
    this.tabId = tabId;
    const view = new EditorView({ state, parent: this.host });
    this.view = view;
    // The store hears of the levels after the first frame: told now, the frame (top bar, sidebar)
    // would draw again before the note is shown, for levels that change nothing on screen.
    this.dueLevels = tab && tab.indentModelVersion !== currentIndentModel ? { view, tabId, content, levels } : null;
    // Focusing makes the page lay the new view out at once, and its first frame lays it out
    // again after the library's measuring: the focus, asked for now or before that frame, is
    // given in that frame instead, after the library's own frame callback.
    this.undrawn = view;
    this.focusWhenDrawn = !document.documentElement.classList.contains(renamingClass);
    requestAnimationFrame(() => {
      // After the frame after: a task queued from this frame can run before its paint is seen.
      if (this.dueLevels?.view === view) requestAnimationFrame(() => setTimeout(() => this.storeDueLevels(view), 0));
      if (this.undrawn !== view) return;
      this.undrawn = null;
      if (this.focusWhenDrawn && this.view === view) view.focus();
    });
    this.unsubscribe = store.subscribe(this.onStoreChange);
  }

  /** Leaves the note shown: its state goes to the cache and the view is destroyed. */
  leave(): void {
    const view = this.view;
    if (!view || this.tabId === null) return;
    this.storeDueLevels(view);
    this.unsubscribe?.();
    this.unsubscribe = null;
    this.services.store.getState().leftEditor(this.tabId);
    // The next edit after coming back starts its own undo step. The step is closed on the state
    // kept, not through the view about to go: the view's update cycle would redraw a note no one
    // sees again (and it is slow the first time a window's editor leaves a note). A composition
    // going on still ends through the view; a note without undo history has no step to close.
    let left = view.state;
    if (view.composing) {
      view.dispatch({ annotations: isolateHistory.of("full") });
      left = view.state;
    } else if (undoDepth(left) + redoDepth(left) > 0) {
      left = left.update({ annotations: isolateHistory.of("full") }).state;
    }
    const live = new Set(this.services.store.getState().tabs.map((tab) => tab.id));
    this.cache.remember(this.tabId, left, live);
    view.destroy();
    this.view = null;
    this.tabId = null;
  }

  /**
   * Gives the store the levels brought up to date when `view` was shown. When the text changed
   * since (an edit, or a text the store gave), the view's present levels are given instead, as
   * long as the view shows the store's text.
   */
  private storeDueLevels(view: EditorView): void {
    const due = this.dueLevels;
    if (due?.view !== view) return;
    this.dueLevels = null;
    const store = this.services.store;
    const tab = store.getState().tabs.find((candidate) => candidate.id === due.tabId);
    if (!tab || tab.indentModelVersion === currentIndentModel) return;
    if (tab.content === due.content) store.getState().updateIndentLevels(due.tabId, due.levels);
    else if (this.view === view && tab.content === docText(view.state.doc))
      store.getState().updateIndentLevels(due.tabId, reportedLevels(view.state));
  }

  /** Ends the host: the note is left and the listeners removed. */
  destroy(): void {
    this.leave();
    this.host.removeEventListener("mousedown", this.onPress, true);
    this.host.removeEventListener("contextmenu", this.onContextMenu);
  }

  /** A new editor state for a note. */
  createState(
    tabId: string,
    text: string | Text,
    levels: readonly IndentLevel[],
    path: string | null,
    name: string,
  ): EditorState {
    const { store, opener } = this.services;
    return EditorState.create({
      doc: text,
      extensions: noteExtensions({
        tabId,
        path,
        name,
        levels,
        sink: () => store.getState(),
        opener: { ...opener, notePath: () => store.getState().activeTab()?.path ?? null },
        images: this.imageServices,
        mentions: this.mentionSource(),
        onSlashCommand: (command, position) => this.startSlashCommand(tabId, command, position),
      }),
    });
  }

  private mentionSource(): MentionSource | null {
    const readUsers = this.services.mentionRows;
    if (!readUsers) return null;
    // A session without an institution ("") offers no mentions, as none at all.
    return { institutionId: () => this.services.store.getState().session?.institutionId || null, readUsers };
  }

  private readonly imageServices: ImageServices = {
    inShell: () => this.services.opener.inShell(),
    files: () => this.services.store.files,
    activeNote: () => {
      const tab = this.services.store.getState().activeTab();
      return tab ? { id: tab.id, path: tab.path } : null;
    },
    saveNote: (id) => this.services.store.getState().saveTab(id, { create: true, ask: true }),
    enqueueFileWork: (task) => this.services.enqueueFileWork(task),
    notify: (message) => this.services.opener.notify(message),
  };

  private readonly onStoreChange = (state: StoreState, previous: StoreState): void => {
    for (const tab of state.tabs) {
      const before = previous.tabs.find((candidate) => candidate.id === tab.id);
      if (!before || before === tab) continue;
      const active = this.view !== null && tab.id === this.tabId;
      const editorState = active ? this.view!.state : this.cache.get(tab.id);
      if (!editorState) continue;
      const change = storeChangeFor(editorState, before, tab, this.services.pendingMovesOf(tab.id));
      if (!change) continue;
      if (this.slash?.tabId === tab.id) this.setSlash({ ...this.slash, position: change.mapPos(this.slash.position) });
      if (change.kind === "replace") {
        if (active) this.view!.setState(change.state);
        else this.cache.replace(tab.id, change.state);
        continue;
      }
      if (active) {
        for (const spec of change.specs) this.view!.dispatch(spec);
      } else {
        let next = editorState;
        for (const spec of change.specs) next = next.update(spec).state;
        this.cache.replace(tab.id, next);
      }
    }
  };

  /** Answers `pageEvent.insertText`. */
  insert(text: string): void {
    if (this.view) insertText(this.view, text);
  }

  /** Answers `pageEvent.insertCheckbox`. */
  insertCheckbox(): void {
    if (this.view) insertCheckbox(this.view);
  }

  /** Answers `pageEvent.insertPill`. */
  insertPill(): void {
    if (this.view) insertPill(this.view);
  }

  /** Hears every change of the slash dialog's state. */
  onSlashChange(listener: (state: SlashDialogState | null) => void): void {
    this.slashListener = listener;
  }

  private setSlash(state: SlashDialogState | null): void {
    this.slash = state;
    this.slashListener(state);
  }

  /** Opens the slash dialog for a command given in the note shown. */
  startSlashCommand(tabId: string, command: SlashCommandId, position: number): void {
    if (tabId !== this.tabId) return;
    this.setSlash({ tabId, position, mode: command });
  }

  /** Closes the slash dialog; the editor gets the focus back on the next frame. */
  closeSlashCommand(): void {
    this.setSlash(null);
    requestAnimationFrame(() => this.view?.focus());
  }

  private slashEnvironment(): SlashEnvironment {
    return {
      store: this.services.store,
      view: () => this.view,
      context: () => this.slash,
      inShell: () => this.services.opener.inShell(),
      linkTargetExists: (path) => this.services.opener.linkTargetExists(path),
    };
  }

  /** The slash dialog's "Adjuntar". */
  attachFromSlash(files: readonly AttachableFile[]): Promise<void> {
    return attachFromSlash(this.slashEnvironment(), files);
  }

  /** The slash dialog's choice of a note. */
  linkNoteFromSlash(path: string): Promise<void> {
    return linkNoteFromSlash(this.slashEnvironment(), path);
  }

  /** Answers `pageEvent.clipboard`: a clipboard command from a menu. */
  clipboard(command: ClipboardCommand): Promise<void> {
    const view = this.view;
    if (!view) return Promise.resolve();
    return runClipboardCommand(view, command, this.services.clipboard, () => this.view === view);
  }

  /** Answers `pageEvent.editorFocus`. */
  focus(): void {
    if (this.view !== null && this.view === this.undrawn) this.focusWhenDrawn = true;
    else this.view?.focus();
  }

  /** Answers `pageEvent.focusReturn`: the cursor ring, when the setting and the page allow it. */
  focusReturn(): void {
    const view = this.view;
    if (!view || !this.services.cursorNoticeEnabled()) return;
    const state = this.services.store.getState();
    if (state.tessaroOpen || !state.activeTab() || view.dom.closest("[inert]")) return;
    showCursorRing(view);
  }

  /** Answers `pageEvent.appearanceChanged`: re-measures every line when the appearance key changed. */
  appearanceChanged(): void {
    const view = this.view;
    if (!view) return;
    const key = appearanceKey(view);
    if (key === this.appearance) {
      view.requestMeasure();
      return;
    }
    this.appearance = key;
    view.dispatch({
      effects: appearanceRemeasure.of(null),
      annotations: [layoutOnly.of(true), Transaction.addToHistory.of(false)],
    });
  }

  // A right press (or Ctrl and a left press) keeps the selection, so the menu acts on it.
  private readonly onPress = (event: MouseEvent): void => {
    this.pending = null;
    if (!this.view) return;
    if (event.button === 2 || (event.button === 0 && event.ctrlKey)) {
      this.pending = { selection: this.view.state.selection, x: event.clientX, y: event.clientY };
      event.preventDefault();
    }
  };

  private readonly onContextMenu = (event: MouseEvent): void => {
    event.preventDefault();
    const pending = this.pending;
    this.pending = null;
    if (pending && this.view && Math.abs(event.clientX - pending.x) < 2 && Math.abs(event.clientY - pending.y) < 2) {
      this.view.dispatch({ selection: pending.selection });
    }
    const menus = this.menus();
    if (event.shiftKey) menus.onContextMenu(event.clientX, event.clientY);
    else menus.onQuickMenu(event.clientX, event.clientY);
  };
}
