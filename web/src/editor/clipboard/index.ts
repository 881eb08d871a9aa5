// Copy, cut and paste of notes, from a key or from a menu.
export { clipboardHandlers } from "./clipboardHandlers";
export { type ClipboardAccess, isClipboardCommand, requestClipboard, runClipboardCommand } from "./clipboardMenu";
