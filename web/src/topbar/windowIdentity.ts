// What the title row says the window is: its folder in a folder window, else the program.
import { showBidiControls } from "../documents/bidiControls";
import { baseName } from "../documents/notePaths";

/** The program's name as the window shows it. */
const productName = "Corvela Tessaro";

/** The identity's text and tooltip, and whether it is a folder's. */
interface WindowIdentity {
  folder: boolean;
  text: string;
  tooltip: string;
}

/** The identity of a window bound to `folder`, or of the main window when it is null. */
export function windowIdentity(folder: string | null): WindowIdentity {
  if (folder === null) return { folder: false, text: productName, tooltip: productName };
  return { folder: true, text: showBidiControls(baseName(folder)), tooltip: showBidiControls(folder) };
}
