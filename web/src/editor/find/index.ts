// The find bar and the search it asks the editor for.
export { FindBar } from "./FindBar";
export { listenForFindEvents } from "./findEvents";
export { searchHighlightField } from "./searchHighlight";
