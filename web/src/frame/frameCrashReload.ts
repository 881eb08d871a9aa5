// When the web process of the window ends, the shell loads the page again; the page, restored
// from the tabs snapshot like at any start, tells the user once.
import { takeCrashReload } from "../shell/windowEvents";
import type { ShowToast } from "./frameToast";

/** Shown once by a page that the shell loaded again after the window's web process ended. */
export const crashReloadNotice =
  "La ventana tuvo un error y se volvió a cargar. Se recuperaron tus notas abiertas; revisá lo último que escribiste.";

/**
 * Asks the shell whether this page is such a reload and shows the notice when it is. A failed
 * question shows nothing. The answer is not held back after unmount: the shell tells each reload
 * only once, so a remount (as React's strict mode does) would never hear of it again.
 */
export function tellOfCrashReload(showToast: ShowToast): void {
  takeCrashReload().then(
    (reloaded) => {
      if (reloaded) showToast(crashReloadNotice, "err");
    },
    () => {},
  );
}
