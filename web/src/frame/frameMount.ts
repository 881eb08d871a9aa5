// What the application frame starts when it mounts, in order, and stops when it unmounts.
import { isFolderWindow } from "../documents/windowRegistry";
import { onPageEvent, pageEvent } from "../events/pageEvents";
import { showFieldCaret } from "./frameCaret";
import { createCloseHandler } from "./frameClose";
import { tellOfCrashReload } from "./frameCrashReload";
import { trackWindowFocus } from "./frameFocus";
import type { FrameServices } from "./frameServices";
import { frameShortcutHandler } from "./frameShortcuts";
import { toastOfNotice, type ShowToast } from "./frameToast";
import { startFrameMirror } from "./frameMirror";
import { followQueuedPaths } from "./frameQueuedPaths";
import { destroyWindow, onCaretRested, onCloseRequested } from "../shell/windowEvents";

// Work started at mount and not awaited reports its own failures; a rejection only gets logged.
function inBackground(work: Promise<unknown>): void {
  work.catch((error: unknown) => console.error(error));
}

/**
 * Replaces the stored account with the one of the cloud client's current login (null: none).
 * A sign-in or sign-out that the user finished meanwhile is newer, and stays.
 */
function restoreAccount({ store, restoreSession }: FrameServices): void {
  const before = store.getState().session;
  restoreSession().then(
    (session) => {
      const current = store.getState().session;
      if (current === before && session !== current) store.getState().setSession(session);
    },
    () => {},
  );
}

/**
 * Runs the frame's mount sequence in one pass, waiting for nothing; answers the function that
 * undoes every step. `showToast` is the frame's toast.
 */
export function mountFrame(services: FrameServices, showToast: ShowToast): () => void {
  const { store, inShell } = services;
  const mainWindow = !isFolderWindow();
  const stops: Array<() => void> = [];
  const listen = (type: string, handler: (event: Event) => void): void => {
    window.addEventListener(type, handler);
    stops.push(() => window.removeEventListener(type, handler));
  };
  let unmounted = false;

  stops.push(
    onPageEvent(pageEvent.notice, (event) => {
      const toast = toastOfNotice(event.detail);
      if (toast !== null) showToast(toast.message, toast.kind);
    }),
  );

  store.getState().hydrate();
  if (inShell) {
    tellOfCrashReload(showToast);
    inBackground(store.getState().saveAll());
    inBackground(store.getState().refreshFromDisk());
  }
  restoreAccount(services);

  if (inShell) {
    stops.push(services.watchNoteOwnership());
    if (mainWindow) {
      services.registerMainFolder(store.getState().vaultPath);
      stops.push(store.subscribe((state) => services.registerMainFolder(state.vaultPath)));
    } else {
      services.registerMainFolder(services.mainWindowVaultPath());
    }
  }

  if (inShell && mainWindow) stops.push(startFrameMirror(services));

  if (inShell) {
    stops.push(
      followQueuedPaths({
        openPath: (path) => store.getState().openPath(path),
        afterPathChosen: services.afterPathChosen,
      }),
    );
    stops.push(onPageEvent(pageEvent.focusReturn, () => inBackground(store.getState().refreshFromDisk())));
  }

  stops.push(trackWindowFocus(inShell));
  if (inShell) stops.push(onCaretRested(() => showFieldCaret()));

  listen("beforeunload", () => {
    store.getState().persist();
  });
  if (inShell) {
    const onClose = createCloseHandler(
      {
        persist: () => store.getState().persist(),
        persistAndSaveAll: services.persistAndSaveAll,
        destroyWindow,
        alert: (text) => window.alert(text),
      },
      () => unmounted,
    );
    stops.push(onCloseRequested(() => void onClose()));
  }

  const onShortcut = frameShortcutHandler({ store, pickNoteFile: services.pickNoteFile, inShell });
  listen("keydown", (event) => onShortcut(event as KeyboardEvent));

  return () => {
    unmounted = true;
    for (const stop of stops.reverse()) stop();
  };
}
