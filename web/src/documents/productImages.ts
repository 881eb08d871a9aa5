// The product's two images. The page build emits each as an asset file of its own (inlining is
// off), so the program embeds them beside the page's scripts and serves them from its origin.
import editorIcon from "../assets/corvela-editor-icon.png";
import logo from "../assets/corvela-logo.png";

/** The product logo: the sign-in dialog and the top bar's sign-in button show it. */
export const logoUrl: string = logo;

/** The editor's icon, shown beside the product name in the top bar. */
export const editorIconUrl: string = editorIcon;
