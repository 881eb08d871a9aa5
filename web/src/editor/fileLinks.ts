// Inline links to local files (a relative path or a file URL) drawn as a clickable name with an
// "Editar" button. Web links and links with a title stay plain Markdown. Links are drawn whether
// or not the note can reach its files; opening says what is missing.
import { type EditorState, type Extension, type Range } from "@codemirror/state";
import { foldedRanges, syntaxTree } from "@codemirror/language";
import { Decoration, EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from "@codemirror/view";
import { decodeLinkDestination, hasScheme } from "../documents/noteLinks";
import { drawnRanges } from "./drawnRanges";
import { FileLinkWidget } from "./fileLinkWidget";
import { linksMayHaveChanged, noteLinkIndex } from "./noteLinkIndex";
import { touchesFold } from "./touchesFold";

// A bracketed label (escapes allowed, no bare "]") and a destination without title: in angle
// brackets, or a run without white space.
const plainLink = /^\[((?:\\[\s\S]|[^\\\]])*)\]\((<[^>\n]*>|\S+)\)$/;

/**
 * Whether a decoded destination may name a local file: no scheme but file://, no network
 * path, fragment or query alone.
 */
export function isFileDestination(destination: string): boolean {
  if (/^file:\/\//i.test(destination)) return true;
  return !(hasScheme(destination) || destination.startsWith("//") || destination.startsWith("#") || destination.startsWith("?"));
}

/** The drawn file links that touch the given ranges. */
export function fileLinkDecorationsIn(state: EditorState, within: readonly { from: number; to: number }[]): DecorationSet {
  const ranges: Range<Decoration>[] = [];
  const seen = new Set<number>();
  const index = state.field(noteLinkIndex);
  const tree = syntaxTree(state);
  for (const occurrence of within.flatMap(({ from, to }) => index.between(from, to, tree))) {
    const link = occurrence.link;
    if (!link || seen.has(link.from) || state.doc.lineAt(link.from).number !== state.doc.lineAt(link.to).number) continue;
    seen.add(link.from);
    const match = plainLink.exec(state.sliceDoc(link.from, link.to));
    if (!match) continue;
    const destination = decodeLinkDestination(state.sliceDoc(occurrence.from, occurrence.to));
    if (!isFileDestination(destination) || touchesFold(state, link.from, link.to)) continue;
    const label = match[1]!.replace(/\\([\\[\]])/g, "$1");
    ranges.push(Decoration.replace({ widget: new FileLinkWidget(link.to - link.from, label, destination) }).range(link.from, link.to));
  }
  return Decoration.set(ranges, true);
}

function foldsChanged(update: ViewUpdate): boolean {
  return foldedRanges(update.startState) !== foldedRanges(update.state);
}

type Span = { from: number; to: number };

/**
 * The part of the new text whose drawn links an edit may have changed, when the links outside
 * it are the old ones moved with the text: the same lines drawn (moved), no folds, and the link
 * index read again only there. Null when every drawn link is read again.
 */
function editedSpan(update: ViewUpdate, oldRanges: readonly Span[], ranges: readonly Span[]): Span | null {
  if (!update.docChanged || foldsChanged(update) || foldedRanges(update.state).size > 0) return null;
  const moved = oldRanges.map(({ from, to }) => ({ from: update.changes.mapPos(from, -1), to: update.changes.mapPos(to, 1) }));
  if (!sameRanges(moved, ranges)) return null;
  return update.state.field(noteLinkIndex).changedSince(update.startState.field(noteLinkIndex));
}

// Lines this long in all are read for links rather than looked through for "](".
const longestLookedThrough = 10_000;

/**
 * Whether the lines of `within` may hold a file link: every one has "](" between its label and
 * its destination, and lies in one line. Most keys are typed in stretches without one, where
 * reading the links again from the tree would find nothing.
 */
export function mayHoldFileLink(state: EditorState, within: readonly Span[]): boolean {
  const lines = within.map(({ from, to }) => ({ from: state.doc.lineAt(from).from, to: state.doc.lineAt(to).to }));
  if (lines.reduce((length, { from, to }) => length + to - from, 0) > longestLookedThrough) return true;
  return lines.some(({ from, to }) => state.sliceDoc(from, to).includes("]("));
}

// The old set moved with the edit, with the links touching `span` read again.
function redrawn(old: DecorationSet, update: ViewUpdate, span: Span, ranges: readonly Span[]): DecorationSet {
  const within = ranges
    .map(({ from, to }) => ({ from: Math.max(from, span.from), to: Math.min(to, span.to) }))
    .filter(({ from, to }) => from <= to);
  const add: Range<Decoration>[] = [];
  if (within.length && mayHoldFileLink(update.state, within)) {
    fileLinkDecorationsIn(update.state, within).between(0, update.state.doc.length, (from, to, value) => void add.push(value.range(from, to)));
  }
  return old.map(update.changes).update({ filterFrom: span.from, filterTo: span.to, filter: (from, to) => to < span.from || from > span.to, add });
}

// Like the library's own decorations, only the drawn lines (and those of the selection) get
// their file links; the line height estimator asks for the other lines itself.
class FileLinkPlugin {
  decorations: DecorationSet;
  private ranges: Span[];

  constructor(view: EditorView) {
    this.ranges = drawnRanges(view);
    this.decorations = fileLinkDecorationsIn(view.state, this.ranges);
  }

  update(update: ViewUpdate): void {
    const textChanged = linksMayHaveChanged(update) || foldsChanged(update);
    if (!textChanged && !update.viewportChanged && !update.selectionSet) return;
    // Opening a note moves the viewport and sets the selection a few times while the same
    // lines stay drawn: those links were read already and keep their set.
    const ranges = drawnRanges(update.view);
    if (!textChanged && sameRanges(ranges, this.ranges)) return;
    // A key reads again only the stretch it typed in; the other drawn links move with the text.
    const span = textChanged ? editedSpan(update, this.ranges, ranges) : null;
    this.decorations = span ? redrawn(this.decorations, update, span, ranges) : fileLinkDecorationsIn(update.view.state, ranges);
    this.ranges = ranges;
  }
}

function sameRanges(a: readonly Span[], b: readonly Span[]): boolean {
  return a.length === b.length && a.every((range, i) => range.from === b[i]!.from && range.to === b[i]!.to);
}

const fileLinkPlugin = ViewPlugin.fromClass(FileLinkPlugin, {
  decorations: (plugin) => plugin.decorations,
  provide: (plugin) => EditorView.atomicRanges.of((view) => view.plugin(plugin)?.decorations ?? Decoration.none),
});

const fileLinkTheme = EditorView.baseTheme({
  ".cm-file-link": { display: "inline-flex", alignItems: "baseline", gap: "5px", maxWidth: "100%" },
  ".cm-file-link-name, .cm-file-link-edit": {
    font: "inherit",
    border: "none",
    background: "none",
    padding: "0",
    color: "var(--accent)",
    cursor: "pointer",
  },
  ".cm-file-link-name": { textDecoration: "underline", overflowWrap: "anywhere", textAlign: "left" },
  ".cm-file-link-edit": { fontSize: "11px", visibility: "hidden" },
  ".cm-file-link:hover .cm-file-link-edit, .cm-file-link:focus-within .cm-file-link-edit": { visibility: "visible" },
  ".cm-file-link-name:focus-visible, .cm-file-link-edit:focus-visible": { outline: "2px solid var(--accent)", outlineOffset: "1px" },
});

/** File links of notes: the link index, the drawn links (also atomic ranges) and their look. */
export const fileLinks: Extension = [noteLinkIndex, fileLinkPlugin, fileLinkTheme];
