// Page client of the shell's process service.
import { callCommand } from "./commands";

/** Restarts the program (after an update has been installed). */
export function relaunch(): Promise<void> {
  return callCommand("plugin:process|restart");
}
