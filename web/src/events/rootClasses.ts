// The classes on the document root that parts of the page read beside the one that sets them: style
// sheets of other folders, or a view that may not import the setter. Every such name is written here.

/** While the find bar is shown; set by the frame. The editor keeps the cursor clear of the bar. */
export const findOpenClass = "find-open";

/** While an entry of the tree is named; set by the sidebar. The editor then keeps off the focus. */
export const renamingClass = "tree-renaming";

/** While the sidebar is shown; set by the frame. The editor, the find bar and the top bar make room. */
export const sidebarOpenClass = "sidebar-open";

/** While the window is inactive; set by the frame. Menus and dialogs of every view follow it. */
export const inactiveClass = "app-window-inactive";
