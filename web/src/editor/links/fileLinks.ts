// Inline links to local files (a relative path or a file URL) drawn as a clickable name with an
// "Editar" button. Web links and links with a title stay plain Markdown. Links are drawn whether
// or not the note can reach its files; opening says what is missing.
import { type EditorState, type Extension, type Range } from "@codemirror/state";
import { syntaxTree } from "@codemirror/language";
import { Decoration, EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from "@codemirror/view";
import { decodeLinkDestination, hasScheme } from "../../documents/noteLinks";
import { DrawnLinks } from "./drawnLinks";
import { FileLinkWidget } from "./fileLinkWidget";
import { noteLinkIndex } from "./noteLinkIndex";
import { touchesFold } from "../lines";

// A bracketed label (escapes allowed, no bare "]") and a destination without title: in angle
// brackets, or a run without white space.
const plainLink = /^\[((?:\\[\s\S]|[^\\\]])*)\]\((<[^>\n]*>|\S+)\)$/;

/**
 * Whether a decoded destination may name a local file: no scheme but file://, no network
 * path, fragment or query alone.
 */
function isFileDestination(destination: string): boolean {
  if (/^file:\/\//i.test(destination)) return true;
  return !(
    hasScheme(destination) ||
    destination.startsWith("//") ||
    destination.startsWith("#") ||
    destination.startsWith("?")
  );
}

/** The drawn file links that touch the given ranges. */
export function fileLinkDecorationsIn(
  state: EditorState,
  within: readonly { from: number; to: number }[],
): DecorationSet {
  const ranges: Range<Decoration>[] = [];
  const seen = new Set<number>();
  const index = state.field(noteLinkIndex);
  const tree = syntaxTree(state);
  for (const occurrence of within.flatMap(({ from, to }) => index.between(from, to, tree))) {
    const link = occurrence.link;
    if (!link || seen.has(link.from) || state.doc.lineAt(link.from).number !== state.doc.lineAt(link.to).number)
      continue;
    seen.add(link.from);
    const match = plainLink.exec(state.sliceDoc(link.from, link.to));
    if (!match) continue;
    const destination = decodeLinkDestination(state.sliceDoc(occurrence.from, occurrence.to));
    if (!isFileDestination(destination) || touchesFold(state, link.from, link.to)) continue;
    const label = match[1]!.replace(/\\([\\[\]])/g, "$1");
    ranges.push(
      Decoration.replace({ widget: new FileLinkWidget(link.to - link.from, label, destination) }).range(
        link.from,
        link.to,
      ),
    );
  }
  return Decoration.set(ranges, true);
}

// Like the library's own decorations, only the drawn lines (and those of the selection) get
// their file links; the line height estimator asks for the other lines itself.
class FileLinkPlugin {
  readonly drawn: DrawnLinks;

  constructor(view: EditorView) {
    this.drawn = new DrawnLinks(view, fileLinkDecorationsIn);
  }

  update(update: ViewUpdate): void {
    this.drawn.update(update);
  }
}

const fileLinkPlugin = ViewPlugin.fromClass(FileLinkPlugin, {
  decorations: (plugin) => plugin.drawn.decorations,
  provide: (plugin) => EditorView.atomicRanges.of((view) => view.plugin(plugin)?.drawn.decorations ?? Decoration.none),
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
  ".cm-file-link-name:focus-visible, .cm-file-link-edit:focus-visible": {
    outline: "2px solid var(--accent)",
    outlineOffset: "1px",
  },
});

/** File links of notes: the link index, the drawn links (also atomic ranges) and their look. */
export const fileLinks: Extension = [noteLinkIndex, fileLinkPlugin, fileLinkTheme];
