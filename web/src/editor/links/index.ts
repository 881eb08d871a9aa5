// Links and images: the link index of a note, drawn file links with their dialog, Ctrl-click, drawn images,
// and pasted images written beside the note.
export { noteLinkIndex, occurrenceRange } from "./noteLinkIndex";
export { fileLinkDecorationsIn, fileLinks } from "./fileLinks";
export { fileLinkServices } from "./fileLinkServices";
export { linkClick, type LinkOpener } from "./linkClick";
export { lineHoldsImage, noteImages } from "./noteImages";
export { imageServices, type ImageServices } from "./imageServices";
export { isImageClipboardText } from "./imageClipboardText";
export { pasteImage } from "./pasteImage";
export { imageNotePathField, setImageNotePath } from "./imageNotePath";
