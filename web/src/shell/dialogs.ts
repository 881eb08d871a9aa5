// Page client of the shell's native dialogs.
import type { MessageOptions, OpenDialogOptions, SaveDialogOptions } from "./commandTable";
import { callCommand } from "./commands";

export type { DialogFilter, MessageKind, MessageOptions, OpenDialogOptions, SaveDialogOptions } from "./commandTable";

/** Shows a message with one button; resolves when it is dismissed. */
export async function message(text: string, options: MessageOptions = {}): Promise<void> {
  await callCommand("plugin:dialog|message", { message: text, ...options, buttons: "Ok" });
}

/** Asks a yes/no question; true for yes. */
export async function ask(text: string, options: MessageOptions = {}): Promise<boolean> {
  return (await callCommand("plugin:dialog|message", { message: text, ...options, buttons: "YesNo" })) === true;
}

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
