// Local images of a note drawn in place: every image whose destination is a relative path to an
// image file becomes a picture, unless it lies in or next to a folded range. Outside the desktop
// shell, or while the note has no path, nothing is drawn: the files could not be read.
import type { EditorState, Extension, Line, Range } from "@codemirror/state";
import { syntaxTree } from "@codemirror/language";
import { Decoration, EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from "@codemirror/view";
import { decodeLinkDestination, hasScheme, resolveLinkTarget, unescapeMarkdown } from "../../documents/noteLinks";
import { DrawnLinks, linkMarks } from "./drawnLinks";
import { imageNotePath, imageNotePathField } from "./imageNotePath";
import type { ImageReference } from "./imageMarkup";
import { mediaTypeOfName } from "./imageMediaTypes";
import { imageSelection } from "./imageSelection";
import { imageServices } from "./imageServices";
import { noteLinkIndex } from "./noteLinkIndex";
import { NoteImageWidget } from "./noteImageWidget";
import { touchesFold } from "../lines";

/** The drawn images that touch the given ranges. */
function imageDecorationsIn(state: EditorState, within: readonly { from: number; to: number }[]): DecorationSet {
  const note = state.field(imageNotePathField, false) ?? null;
  const services = state.facet(imageServices);
  if (note === null || !services?.inShell()) return Decoration.none;
  const ranges: Range<Decoration>[] = [];
  const seen = new Set<number>();
  const index = state.field(noteLinkIndex);
  const tree = syntaxTree(state);
  for (const link of within.flatMap(({ from, to }) => index.between(from, to, tree))) {
    const image = link.image;
    if (!image || seen.has(image.from) || state.doc.lineAt(image.from).number !== state.doc.lineAt(image.to).number)
      continue;
    seen.add(image.from);
    const destination = decodeLinkDestination(state.sliceDoc(link.from, link.to));
    if (hasScheme(destination) || destination.startsWith("/")) continue;
    const path = resolveLinkTarget(note, destination);
    const type = path === null ? undefined : mediaTypeOfName(path);
    if (path === null || type === undefined || touchesFold(state, image.from, image.to)) continue;
    const reference: ImageReference = {
      note,
      path,
      type,
      source: state.sliceDoc(image.from, image.to),
      destination,
      alt: unescapeMarkdown(image.alt),
      ...(image.width === undefined ? {} : { width: image.width }),
      ...(image.title === undefined ? {} : { title: unescapeMarkdown(image.title) }),
    };
    ranges.push(Decoration.replace({ widget: new NoteImageWidget(reference) }).range(image.from, image.to));
  }
  return Decoration.set(ranges, true);
}

// Every drawn image is Markdown ("![alt](path)") or the tag written for a width.
const imageMarks = [...linkMarks, "<img "];

// Only the drawn lines (and those of the selection) get their images, as with the library's own
// decorations.
class ImagePlugin {
  readonly drawn: DrawnLinks;

  constructor(view: EditorView) {
    this.drawn = new DrawnLinks(view, imageDecorationsIn, imageMarks);
  }

  update(update: ViewUpdate): void {
    const pathChanged =
      update.startState.field(imageNotePathField, false) !== update.state.field(imageNotePathField, false);
    this.drawn.update(update, pathChanged);
  }
}

const imagePlugin = ViewPlugin.fromClass(ImagePlugin, {
  decorations: (plugin) => plugin.drawn.decorations,
  provide: (plugin) => EditorView.atomicRanges.of((view) => view.plugin(plugin)?.drawn.decorations ?? Decoration.none),
});

/** Whether a drawn image stands on the line. */
export function lineHoldsImage(state: EditorState, line: Line): boolean {
  return imageDecorationsIn(state, [{ from: line.from, to: line.to }]).size > 0;
}

const imageTheme = EditorView.baseTheme({
  ".cm-note-image": { display: "inline-block", maxWidth: "100%", verticalAlign: "middle", outline: "none" },
  ".cm-note-image-preview": { display: "none", position: "relative", maxWidth: "100%" },
  ".cm-note-image.is-loaded .cm-note-image-preview": { display: "inline-block" },
  ".cm-note-image.is-loaded .cm-note-image-source": { display: "none" },
  ".cm-note-image-picture": { display: "block", maxWidth: "100%", height: "auto" },
  ".cm-note-image.is-selected .cm-note-image-picture, .cm-note-image:focus-visible .cm-note-image-picture": {
    outline: "2px solid var(--accent)",
  },
  ".cm-note-image-handle": {
    display: "none",
    position: "absolute",
    boxSizing: "content-box",
    width: "16px",
    height: "16px",
    padding: "0",
    border: "3px solid transparent",
    borderRadius: "50%",
    background: "var(--accent)",
    backgroundClip: "padding-box",
    touchAction: "none",
  },
  ".cm-note-image.is-selected .cm-note-image-handle": { display: "block" },
  ".cm-note-image-handle-nw": { left: "-8px", top: "-8px", transform: "translate(-50%, -50%)", cursor: "nwse-resize" },
  ".cm-note-image-handle-ne": { right: "-8px", top: "-8px", transform: "translate(50%, -50%)", cursor: "nesw-resize" },
  ".cm-note-image-handle-sw": {
    left: "-8px",
    bottom: "-8px",
    transform: "translate(-50%, 50%)",
    cursor: "nesw-resize",
  },
  ".cm-note-image-handle-se": {
    right: "-8px",
    bottom: "-8px",
    transform: "translate(50%, 50%)",
    cursor: "nwse-resize",
  },
});

/**
 * Images of the note at `path` (null while unsaved): its path field, the drawn images and the
 * image selection.
 */
export function noteImages(path: string | null): Extension {
  return [imageNotePath(path), noteLinkIndex, imagePlugin, imageSelection, imageTheme];
}
