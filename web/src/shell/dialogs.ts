// Page client of the shell's native dialogs.
import type { MessageOptions, OpenDialogOptions, SaveDialogOptions } from "./commandTable";
import { callCommand } from "./commands";

export type { DialogFilter, MessageOptions, OpenDialogOptions, SaveDialogOptions } from "./commandTable";

/** Asks for confirmation with OK and Cancel; true for OK. */
export async function confirm(text: string, options: MessageOptions = {}): Promise<boolean> {
  return (await callCommand("plugin:dialog|message", { message: text, ...options, buttons: "OkCancel" })) === true;
}

/** Lets the user choose a file or folder; the chosen path (now in the file scope) or null when cancelled. */
export function open(options: OpenDialogOptions = {}): Promise<string | null> {
  return callCommand("plugin:dialog|open", { ...options, multiple: false });
}

/** Lets the user choose where to save; the chosen path (now in the file scope) or null when cancelled. */
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return callCommand("plugin:dialog|save", { ...options });
}
