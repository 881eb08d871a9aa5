// The note editor itself: the view component, the host that owns the editor view, every state's extensions in
// their order, and the store kept in step with the editor.
export { NoteEditor } from "./NoteEditor";
export { NoteEditorHost, type NoteEditorServices } from "./noteEditorHost";
export { noteExtensions, type NoteStateOptions } from "./noteExtensions";
