// Page client of the shell's native dialogs.
import { callCommand } from "./commands";

/** The icon and tone of a message dialog. */
export type MessageKind = "info" | "warning" | "error";

/** Options of the message dialogs. */
export interface MessageOptions {
  title?: string;
  kind?: MessageKind;
}

/** A file-type filter of the open and save dialogs: extensions without the dot. */
export interface DialogFilter {
  name: string;
  extensions: string[];
}

/** Options of the open dialog. The dialog answers one path at most. */
export interface OpenDialogOptions {
  directory?: boolean;
  /** With `directory`: the chosen folder's whole subtree joins the file scope. */
  recursive?: boolean;
  canCreateDirectories?: boolean;
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

/** Options of the save dialog. */
export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

/** Shows a message with one button; resolves when it is dismissed. */
export async function message(text: string, options: MessageOptions = {}): Promise<void> {
  await callCommand<boolean>("plugin:dialog|message", { message: text, ...options, buttons: "Ok" });
}

/** Asks a yes/no question; true for yes. */
export async function ask(text: string, options: MessageOptions = {}): Promise<boolean> {
  return (await callCommand<boolean>("plugin:dialog|message", { message: text, ...options, buttons: "YesNo" })) === true;
}

/** Asks for confirmation with OK and Cancel; true for OK. */
export async function confirm(text: string, options: MessageOptions = {}): Promise<boolean> {
  return (await callCommand<boolean>("plugin:dialog|message", { message: text, ...options, buttons: "OkCancel" })) === true;
}

/** Lets the user choose a file or folder; the chosen path (now in the file scope) or null when cancelled. */
export function open(options: OpenDialogOptions = {}): Promise<string | null> {
  return callCommand<string | null>("plugin:dialog|open", { ...options, multiple: false });
}

/** Lets the user choose where to save; the chosen path (now in the file scope) or null when cancelled. */
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return callCommand<string | null>("plugin:dialog|save", { ...options });
}
