// Copy, cut and paste started from a menu rather than a key. The browser's own command is tried
// first, so that the editor's clipboard handlers do the work as for a key; where the web view
// refuses it, the asynchronous clipboard is read or written instead and a paste is handed to the
// same handlers as a synthetic paste event.
import { EditorSelection } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { emitPageEvent, pageEvent, type ClipboardCommand } from "../../events/pageEvents";
import { indentClipboardFormat, webIndentClipboardFormat } from "./clipboardHandlers";
import { isImageClipboardText } from "../links";

/** Whether a value names a clipboard command. */
export function isClipboardCommand(value: unknown): value is ClipboardCommand {
  return value === "copy" || value === "cut" || value === "paste";
}

/** Asks the editor to run a clipboard command. */
export function requestClipboard(command: ClipboardCommand): void {
  emitPageEvent(pageEvent.clipboard, command);
}

/** What a menu's clipboard command reaches the clipboard through. */
export interface ClipboardAccess {
  /** The browser's own command; false when the web view refuses it. */
  execCommand(command: ClipboardCommand): boolean;
  /** The asynchronous clipboard, when the web view has one. */
  clipboard: (Pick<Clipboard, "writeText" | "readText"> & Partial<Pick<Clipboard, "read">>) | undefined;
  /** Whether the page runs inside the desktop shell, as the frame found. */
  inShell(): boolean;
  notify(message: string): void;
}

const noAccessSentence = "No pude acceder al portapapeles. Usá el atajo de teclado Copiar, Cortar o Pegar.";

interface ReadClipboard {
  text: string;
  levels: string;
  image: File | null;
}

async function readClipboard(access: ClipboardAccess): Promise<ReadClipboard> {
  const clipboard = access.clipboard;
  if (!clipboard) throw new Error("no clipboard");
  if (!clipboard.read) return { text: await clipboard.readText(), levels: "", image: null };
  const items = await clipboard.read();
  const textItem = items.find((item) => item.types.includes("text/plain"));
  let text = "";
  let levels = "";
  if (textItem) {
    text = await (await textItem.getType("text/plain")).text();
    const format = [indentClipboardFormat, webIndentClipboardFormat].find((name) => textItem.types.includes(name));
    if (format) levels = await (await textItem.getType(format)).text();
  }
  let image: File | null = null;
  if (access.inShell() && isImageClipboardText(text)) {
    for (const item of items) {
      const type = item.types.find((name) => name.startsWith("image/"));
      if (!type) continue;
      image = new File([await item.getType(type)], "Imagen", { type });
      break;
    }
  }
  return { text, levels, image };
}

function syntheticPaste(read: ReadClipboard): ClipboardEvent {
  const data = new DataTransfer();
  data.setData("text/plain", read.text);
  if (read.levels !== "") data.setData(indentClipboardFormat, read.levels);
  if (read.image) data.items.add(read.image);
  return new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true });
}

/**
 * Runs a menu's clipboard command on the editor. `current` tells whether the view is still the
 * editor's; each later step goes on only while it shows the same text and selection.
 */
export async function runClipboardCommand(
  view: EditorView,
  command: ClipboardCommand,
  access: ClipboardAccess,
  current: () => boolean = () => true,
): Promise<void> {
  view.focus();
  const doc = view.state.doc;
  const selection = view.state.selection;
  const unchanged = () =>
    current() && view.dom.isConnected && view.state.doc === doc && view.state.selection.eq(selection);
  try {
    if (access.execCommand(command)) return;
    if (command === "paste") {
      const read = await readClipboard(access);
      if ((read.text === "" && !read.image) || !unchanged()) return;
      view.contentDOM.dispatchEvent(syntheticPaste(read));
      return;
    }
    const { from, to, empty } = selection.main;
    if (empty) return;
    if (!access.clipboard) throw new Error("no clipboard");
    await access.clipboard.writeText(view.state.sliceDoc(from, to));
    if (command === "cut" && unchanged()) {
      view.dispatch({
        changes: { from, to },
        selection: EditorSelection.cursor(from),
        userEvent: "delete.cut",
        scrollIntoView: true,
      });
    }
  } catch {
    if (command === "paste" && unchanged() && access.execCommand("paste")) return;
    access.notify(noAccessSentence);
  }
}
