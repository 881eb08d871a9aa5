// The page's own events: what the frame, the views and the documents raise on the window for one
// another, each name with the type of its detail. The views never import each other, so these
// events, the store and the change bus are how they talk; every name is written here and only
// here. The events from the native side are the bridge client's (shell/windowEvents.ts).

/**
 * What a find does: take the first match from the cursor on ("find"), the first after the
 * cursor ("next"), or highlight them all without moving the selection ("all").
 */
export type FindAction = "find" | "next" | "all";

/** The answer of a find: the number of matches and the index of the selected one (-1: none). */
export interface FindResult {
  count: number;
  index: number;
}

/** The detail of a find request; the editor answers synchronously by filling `result`. */
export interface FindRequest {
  query: string;
  action: FindAction;
  result?: FindResult;
}

/** The detail of a request for the editor's selection; the editor fills `text` with a one-line selection. */
export interface SelectionRequest {
  text?: string;
}

/** A notice for the user, shown as a toast by the frame. */
export interface Notice {
  message: string;
  kind: "ok" | "err";
}

/** A clipboard command of the editor's menus. */
export type ClipboardCommand = "copy" | "cut" | "paste";

/** What the appearance controls open: the font popover, the theme popover or the colours dialog. */
export type AppearancePanel = "font" | "style" | "palette";

/** A local AI tool the connector checks and signs in to. */
export type AiProvider = "codex" | "claude";

/** The name of every page event, by what it is for. */
export const pageEvent = {
  /** A notice to show as a toast: a bare text is an error. */
  notice: "editor-notice",
  /** Asks the sidebar to read the notes folder again. */
  treeRefresh: "editor-tree-refresh",
  /** Gives the focus to the note editor. */
  editorFocus: "editor-focus",
  /** The window became active again after having been inactive. */
  focusReturn: "editor-focus-return",
  /** Text for the note editor to insert at the cursor, such as a dictation. */
  insertText: "editor-insert",
  /** Asks the note editor for a new task box. */
  insertCheckbox: "editor-insert-checkbox",
  /** Asks the note editor for a new pill. */
  insertPill: "editor-insert-pill",
  /** Asks the note editor to copy, cut or paste, for a menu rather than a key. */
  clipboard: "editor-clipboard",
  /**
   * The appearance variables were all written on the page's root, after any change of the font,
   * the colours or the appearance settings; the note editor measures itself again.
   */
  appearanceChanged: "editor-appearance-changed",
  /** Asks the appearance controls to open a popover or the colours dialog. */
  openAppearance: "editor-open-appearance",
  /** Asks for the find bar, also while it is shown. */
  findOpen: "editor-find-open",
  /** Asks for the next match of the find bar's text. */
  findNext: "editor-find-next",
  /** Asks the note editor to find; answered in the detail. */
  find: "editor-find",
  /** Asks the note editor for its selected text; answered in the detail. */
  findSelection: "editor-find-selection",
  /** Asks the personal collection panel to search, in place of the find bar. */
  collectionSearch: "editor-tessaro-search",
  /** The AI settings changed; listeners read them again from storage. */
  aiChanged: "editor-ai-changed",
  /** An AI status check answered. */
  aiStatus: "editor-ai-status",
  /** Asks the connector to open on a provider. */
  openAi: "editor-open-ai",
  /** The notes chat is ready: a connector it opened closes. */
  aiClose: "editor-ai-close",
  /** Hands the focus back to the notes chat's question box. */
  chatFocus: "editor-tessaro-chat-focus",
} as const;

/** The detail each page event carries; null where it carries none. */
export interface PageEventDetails {
  "editor-notice": Notice | string;
  "editor-tree-refresh": null;
  "editor-focus": null;
  "editor-focus-return": null;
  "editor-insert": string;
  "editor-insert-checkbox": null;
  "editor-insert-pill": null;
  "editor-clipboard": ClipboardCommand;
  "editor-appearance-changed": null;
  "editor-open-appearance": AppearancePanel;
  "editor-find-open": null;
  "editor-find-next": null;
  "editor-find": FindRequest;
  "editor-find-selection": SelectionRequest;
  "editor-tessaro-search": null;
  "editor-ai-changed": null;
  "editor-ai-status": null;
  "editor-open-ai": AiProvider;
  "editor-ai-close": null;
  "editor-tessaro-chat-focus": null;
}

/** The name of a page event. */
export type PageEventName = (typeof pageEvent)[keyof typeof pageEvent];

/** A page event as the window delivers it. */
export type PageEvent<K extends PageEventName> = CustomEvent<PageEventDetails[K]>;

type PageEventMap = { [K in PageEventName]: PageEvent<K> };

declare global {
  // The window's own listeners know the page events and their details.
  interface WindowEventMap extends PageEventMap {}
}

/** The arguments after the name: the detail, or nothing for an event that carries none. */
type DetailArgument<K extends PageEventName> = PageEventDetails[K] extends null ? [] : [detail: PageEventDetails[K]];

/** Raises the page event `name` on the window, synchronously: every listener has run on return. */
export function emitPageEvent<K extends PageEventName>(name: K, ...detail: DetailArgument<K>): void {
  window.dispatchEvent(new CustomEvent(name, { detail: detail.length === 0 ? null : detail[0] }));
}

/** Calls `handler` with every page event `name` on the window; answers the function that stops it. */
export function onPageEvent<K extends PageEventName>(name: K, handler: (event: PageEvent<K>) => void): () => void {
  const listener = handler as (event: Event) => void;
  window.addEventListener(name, listener);
  return () => window.removeEventListener(name, listener);
}
