// Inline links to local files (a relative path or a file URL) drawn as a clickable name with an
// "Editar" button. Web links and links with a title stay plain Markdown. Links are drawn whether
// or not the note can reach its files; opening says what is missing.
import { StateField, type EditorState, type Extension, type Range } from "@codemirror/state";
import { foldedRanges } from "@codemirror/language";
import { Decoration, EditorView, type DecorationSet } from "@codemirror/view";
import { linksOf } from "../documents/linkScanner";
import { decodeLinkDestination, hasScheme } from "../documents/noteLinks";
import { FileLinkWidget } from "./fileLinkWidget";

// A bracketed label (escapes allowed, no bare "]") and a destination without title: in angle
// brackets, or a run without white space.
const plainLink = /^\[((?:\\[\s\S]|[^\\\]])*)\]\((<[^>\n]*>|\S+)\)$/;

function touchesFold(state: EditorState, from: number, to: number): boolean {
  let touches = false;
  foldedRanges(state).between(from, to, () => {
    touches = true;
    return false;
  });
  return touches;
}

/**
 * Whether a decoded destination may name a local file: no scheme but file://, no network
 * path, fragment or query alone.
 */
export function isFileDestination(destination: string): boolean {
  if (/^file:\/\//i.test(destination)) return true;
  return !(hasScheme(destination) || destination.startsWith("//") || destination.startsWith("#") || destination.startsWith("?"));
}

function buildFileLinks(state: EditorState): DecorationSet {
  const ranges: Range<Decoration>[] = [];
  for (const occurrence of linksOf(state.doc)) {
    const link = occurrence.link;
    if (!link || state.doc.lineAt(link.from).number !== state.doc.lineAt(link.to).number) continue;
    const match = plainLink.exec(state.sliceDoc(link.from, link.to));
    if (!match) continue;
    const destination = decodeLinkDestination(state.sliceDoc(occurrence.from, occurrence.to));
    if (!isFileDestination(destination) || touchesFold(state, link.from, link.to)) continue;
    const label = match[1]!.replace(/\\([\\[\]])/g, "$1");
    ranges.push(Decoration.replace({ widget: new FileLinkWidget(link.from, link.to, label, destination) }).range(link.from, link.to));
  }
  return Decoration.set(ranges);
}

/** The drawn file links of a state, also its atomic ranges. */
export const fileLinkDecorations = StateField.define<DecorationSet>({
  create: buildFileLinks,
  update(value, tr) {
    if (tr.docChanged || foldedRanges(tr.startState) !== foldedRanges(tr.state)) return buildFileLinks(tr.state);
    return value;
  },
  provide: (field) => [EditorView.decorations.from(field), EditorView.atomicRanges.of((view) => view.state.field(field, false) ?? Decoration.none)],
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

/** File links of notes. */
export const fileLinks: Extension = [fileLinkDecorations, fileLinkTheme];
