// A pasted image becomes a file "imagen-N" in the note's attachments folder and a Markdown image
// at the place of the paste. The work runs after the paste event; whenever it waits, the note may
// change, so it checks again afterwards and takes back its own file when it has to stop.
import { EditorSelection, Transaction, type Text } from "@codemirror/state";
import { isolateHistory } from "@codemirror/commands";
import type { EditorView } from "@codemirror/view";
import { emitFileEvent } from "../../documents/changeBus";
import { relativeLinkPath } from "../../documents/noteLinks";
import { prepareImageBytes, type ImageSource } from "./imageBytes";
import { isImageClipboardText } from "./imageClipboardText";
import { writePastedImage } from "./imageFiles";
import { isImageFile } from "./imageMediaTypes";
import { imageServices, type ImageServices } from "./imageServices";

const changedSentence = "La nota cambió mientras se pegaba la imagen. Volvé a pegarla en la nota actual.";
const unsavedSentence = "Guardá la nota para poder pegar una imagen.";
const failedSentence = "No pude guardar la imagen. La nota sigue como estaba. Volvé a pegarla.";

// A stop with a sentence of its own, as against a failure.
class PasteStopped extends Error {}

function imageOnClipboard(data: DataTransfer): ImageSource | null {
  for (const file of Array.from(data.files ?? [])) if (isImageFile(file)) return file;
  return null;
}

async function finishPaste(
  view: EditorView,
  services: ImageServices,
  file: ImageSource,
  noteId: string,
  doc: Text,
  at: EditorSelection,
): Promise<void> {
  const current = () => view.dom.isConnected && view.state.doc === doc && services.activeNote()?.id === noteId;
  const image = await prepareImageBytes(file);
  if (!current()) throw new PasteStopped(changedSentence);
  if (services.activeNote()?.path == null) await services.saveNote(noteId);
  await services.enqueueFileWork(async () => {
    if (!current()) throw new PasteStopped(changedSentence);
    const notePath = services.activeNote()?.path ?? null;
    if (notePath === null) throw new PasteStopped(unsavedSentence);
    const imagePath = await writePastedImage(services.files(), notePath, image);
    if (!current()) {
      await services
        .files()
        .fileSystem.remove(imagePath)
        .catch(() => undefined);
      throw new PasteStopped(changedSentence);
    }
    const range = at.main;
    const insert = `![](${relativeLinkPath(notePath, imagePath)})`;
    const changes = view.state.changes({ from: range.from, to: range.to, insert });
    const unmoved = view.state.selection.eq(at);
    view.dispatch({
      changes,
      selection: unmoved ? EditorSelection.cursor(range.from + insert.length) : view.state.selection.map(changes),
      annotations: [isolateHistory.of("full"), Transaction.userEvent.of("input.paste")],
      scrollIntoView: true,
    });
    emitFileEvent({ kind: "changed", path: imagePath });
  });
}

/**
 * The paste handler for images. True when it took the paste (the default is prevented and the
 * work goes on in the background); false leaves the event to the next handler.
 */
export function pasteImage(event: ClipboardEvent, view: EditorView): boolean {
  const data = event.clipboardData;
  const services = view.state.facet(imageServices);
  if (!data || !services) return false;
  const note = services.activeNote();
  if (!note || !services.inShell() || view.state.readOnly || view.state.selection.ranges.length !== 1) return false;
  const file = imageOnClipboard(data);
  if (!file || !isImageClipboardText(data.getData("text/plain"))) return false;
  event.preventDefault();
  finishPaste(view, services, file, note.id, view.state.doc, view.state.selection).catch((error: unknown) => {
    services.notify(error instanceof PasteStopped ? error.message : failedSentence);
  });
  return true;
}
