// Page client of the shell's path service.
import type { KnownDirectory } from "./commandTable";
import { callCommand } from "./commands";

function resolveDirectory(directory: KnownDirectory): Promise<string> {
  return callCommand("plugin:path|resolve_directory", { directory });
}

/** The program's own application-data folder. */
export function appDataDir(): Promise<string> {
  return resolveDirectory("appData");
}

/** The user's Desktop folder. */
export function desktopDir(): Promise<string> {
  return resolveDirectory("desktop");
}

/** The user's home folder. */
export function homeDir(): Promise<string> {
  return resolveDirectory("home");
}
