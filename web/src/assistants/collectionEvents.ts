// The window events the collection panel and the notes chat listen to from the frame.

/** Raised by the frame when the window becomes active again: the list reloads, the chat checks again. */
export const FOCUS_RETURN_EVENT = "editor-focus-return";
/** Raised by the frame for the find shortcuts while the panel is open: its search box takes the focus. */
export const COLLECTION_SEARCH_EVENT = "editor-tessaro-search";
