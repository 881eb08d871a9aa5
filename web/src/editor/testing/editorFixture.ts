// Test fixtures of the editor: documents written with "|" for the cursor and "<" … ">" for a
// selection (anchor at "<", head at ">"), as the library's own tests write them.
import { EditorSelection, EditorState, Transaction, type Extension } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { afterEach } from "vitest";
import type { IndentLevel } from "../../documents/noteTabs";
import { outsideShellNoteFiles } from "../../documents/outsideShell";
import { explicitLevels, noteMarkdownLanguage } from "../lines";
import { noteExtensions, type NoteStateOptions } from "../view";
import "../../testing/noLayout";

/** A state over `doc` with nothing but the note's Markdown language, lines split at "\n" only. */
export function languageState(doc: string): EditorState {
  return EditorState.create({ doc, extensions: [noteMarkdownLanguage, EditorState.lineSeparator.of("\n")] });
}

/** Text and selection from the notation. Without a "<", a ">" is text (a quote mark). */
export function parseDoc(marked: string): { doc: string; selection: EditorSelection } {
  let doc = "";
  let anchor: number | null = null;
  let head: number | null = null;
  let cursor: number | null = null;
  const ranged = marked.includes("<");
  for (const char of marked) {
    if (char === "|") cursor = doc.length;
    else if (ranged && char === "<" && anchor === null) anchor = doc.length;
    else if (ranged && char === ">" && anchor !== null && head === null) head = doc.length;
    else doc += char;
  }
  const selection =
    anchor !== null && head !== null
      ? EditorSelection.single(anchor, head)
      : EditorSelection.single(cursor ?? doc.length);
  return { doc, selection };
}

/** The text of a state with its main selection written in the notation. */
export function stateStr(state: EditorState): string {
  const { anchor, head } = state.selection.main;
  const doc = state.doc.toString();
  if (anchor === head) return doc.slice(0, head) + "|" + doc.slice(head);
  const marks = [
    { at: anchor, mark: "<" },
    { at: head, mark: ">" },
  ].sort((a, b) => b.at - a.at);
  let out = doc;
  for (const { at, mark } of marks) out = out.slice(0, at) + mark + out.slice(at);
  return out;
}

/** Levels written as [line number, level] pairs. */
export type LinePairs = [number, number][];

/** Level entries of a text from [line, level] pairs. */
export function levelsAt(doc: string, pairs: LinePairs): IndentLevel[] {
  const starts = [0];
  for (let i = 0; i < doc.length; i++) if (doc[i] === "\n") starts.push(i + 1);
  return pairs.map(([line, level]) => ({ from: starts[line - 1]!, level }));
}

/** The explicit levels of a state as [line, level] pairs. */
export function levelPairs(state: EditorState): LinePairs {
  return explicitLevels(state).map((entry) => [state.doc.lineAt(entry.from).number, entry.level]);
}

/** Records of what an editor wrote back to the store. */
export interface SinkRecord {
  content: string[];
  levels: IndentLevel[][];
}

/** Services of a note outside the desktop shell, with no note shown. */
export function plainServices(): Pick<NoteStateOptions, "opener" | "images" | "mentions" | "onSlashCommand"> {
  return {
    opener: {
      inShell: () => false,
      notePath: () => null,
      linkTargetExists: async () => true,
      openPath: async () => {},
      openWithSystem: async () => {},
      notify: () => {},
    },
    images: {
      inShell: () => false,
      files: () => outsideShellNoteFiles(),
      activeNote: () => null,
      saveNote: async () => false,
      enqueueFileWork: (task) => task(),
      notify: () => {},
    },
    mentions: null,
    onSlashCommand: () => {},
  };
}

/**
 * A mounted editor view with every note extension, for DOM and key tests. `options` replaces
 * the plain services.
 */
export function noteView(
  marked: string,
  levels: LinePairs = [],
  extra: Extension = [],
  options: Partial<NoteStateOptions> = {},
): { view: EditorView; sink: SinkRecord } {
  const { doc, selection } = parseDoc(marked);
  const sink: SinkRecord = { content: [], levels: [] };
  const state = EditorState.create({
    doc,
    selection,
    extensions: [
      noteExtensions({
        tabId: "t",
        path: null,
        name: "Sin título",
        levels: levelsAt(doc, levels),
        sink: () => ({
          editedInEditor: (_id, live, changed) => {
            if (changed.text) sink.content.push(live.text());
            if (changed.levels) sink.levels.push(live.levels());
          },
        }),
        ...plainServices(),
        ...options,
      }),
      extra,
    ],
  });
  const parent = document.createElement("div");
  document.body.append(parent);
  return { view: new EditorView({ state, parent }), sink };
}

/**
 * Views that a test file's tests make, destroyed after each test with the document emptied.
 * Called once at the top of the file: `mount` makes a view as `noteView` does, `keep` takes a
 * view made otherwise.
 */
export function viewsOfEachTest(): {
  mount: (doc: string, levels?: LinePairs) => EditorView;
  keep: (view: EditorView) => EditorView;
} {
  const views: EditorView[] = [];
  afterEach(() => {
    for (const view of views.splice(0)) view.destroy();
    document.body.replaceChildren();
  });
  const keep = (view: EditorView) => {
    views.push(view);
    return view;
  };
  return { mount: (doc, levels = []) => keep(noteView(doc, levels).view), keep };
}

/**
 * Runs a key command on a fresh view of `marked` and answers the resulting notation, or null
 * when the command did not handle the key.
 */
export function runKey(marked: string, command: (view: EditorView) => boolean, levels: LinePairs = []): string | null {
  const { view } = noteView(marked, levels);
  try {
    return command(view) ? stateStr(view.state) : null;
  } finally {
    view.destroy();
  }
}

/** Types text as the browser would: the input handlers first, else a plain insertion. */
export function typeText(view: EditorView, text: string): void {
  const { from, to } = view.state.selection.main;
  const insert = () =>
    view.state.update({
      changes: { from, to, insert: text },
      selection: EditorSelection.cursor(from + text.length),
      annotations: Transaction.userEvent.of("input.type"),
    });
  const handlers = view.state.facet(EditorView.inputHandler);
  if (handlers.some((handler) => handler(view, from, to, text, insert))) return;
  view.dispatch(insert());
}
