// Page client of the shell's opener: hands paths and addresses to the system.
import { callCommand } from "./commands";

/** Hands an address to the system's default handler (the browser for http and https). */
export function openUrl(url: string): Promise<void> {
  return callCommand("plugin:opener|open_url", { url });
}

/** Opens a path with the system's default application; refused outside the window's opener scope. */
export function openPath(path: string): Promise<void> {
  return callCommand("plugin:opener|open_path", { path });
}
