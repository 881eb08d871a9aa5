// The page events between the find bar and the note editor. The editor answers them
// synchronously by writing into the event's detail, so the sender reads the answer right after
// dispatching; no editor listening means no answer.
import type { EditorView } from "@codemirror/view";
import {
  emitPageEvent,
  onPageEvent,
  pageEvent,
  type FindAction,
  type FindRequest,
  type FindResult,
  type SelectionRequest,
} from "../../events/pageEvents";
import { runFind } from "./findEngine";
import { hasSearchHighlights, setSearchHighlights } from "./searchHighlight";

/** Sends a find to the editor and answers its result, or undefined when no editor answered. */
export function requestFind(query: string, action: FindAction): FindResult | undefined {
  const request: FindRequest = { query, action };
  emitPageEvent(pageEvent.find, request);
  return request.result;
}

/** The editor's selected text when the selection is not empty and lies on one line, else undefined. */
export function requestSelectedText(): string | undefined {
  const request: SelectionRequest = {};
  emitPageEvent(pageEvent.findSelection, request);
  return request.text;
}

function detailOf<T extends object>(event: Event): T | null {
  const detail = (event as CustomEvent<unknown>).detail;
  return typeof detail === "object" && detail !== null ? (detail as T) : null;
}

function answerFind(view: EditorView, request: FindRequest): void {
  if (typeof request.query !== "string" || !["find", "next", "all"].includes(request.action)) return;
  request.result = runFind(view, request.query, request.action);
}

function answerSelection(view: EditorView, request: SelectionRequest): void {
  const { state } = view;
  const { from, to } = state.selection.main;
  if (from === to || state.doc.lineAt(from).number !== state.doc.lineAt(to).number) return;
  request.text = state.sliceDoc(from, to);
}

/**
 * Answers the find events for the view of the moment, and clears the highlights on a left press
 * in `host` (captured, before the editor places the cursor). Answers the function that stops it.
 */
export function listenForFindEvents(host: HTMLElement, view: () => EditorView | null): () => void {
  const onFind = (event: Event): void => {
    const current = view();
    const request = detailOf<FindRequest>(event);
    if (current && request) answerFind(current, request);
  };
  const onSelection = (event: Event): void => {
    const current = view();
    const request = detailOf<SelectionRequest>(event);
    if (current && request) answerSelection(current, request);
  };
  const onPress = (event: MouseEvent): void => {
    const current = view();
    if (event.button === 0 && current && hasSearchHighlights(current.state)) {
      current.dispatch({ effects: setSearchHighlights.of(null) });
    }
  };
  const stopFind = onPageEvent(pageEvent.find, onFind);
  const stopSelection = onPageEvent(pageEvent.findSelection, onSelection);
  host.addEventListener("mousedown", onPress, true);
  return () => {
    stopFind();
    stopSelection();
    host.removeEventListener("mousedown", onPress, true);
  };
}
