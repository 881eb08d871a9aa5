// Page client of the shell's path service.
import { callCommand } from "./commands";

type Directory = "appData" | "desktop" | "home";

function resolveDirectory(directory: Directory): Promise<string> {
  return callCommand<string>("plugin:path|resolve_directory", { directory });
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
