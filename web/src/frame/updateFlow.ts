// The update overlay's steps without the view: the checks, the installation and the choices
// on the card, with the state the card draws.
import type { UpdatePhase } from "./updateCard";
import type { AvailableUpdate, UpdateCheckResult, UpdateProgressEvent } from "../shell/updateClient";

/** A check every 30 minutes once the frame is mounted. */
export const updateRecheckIntervalMs = 30 * 60_000;
/** A focus of the window checks again only this long after the last completed check. */
export const updateFocusRecheckMs = 5 * 60_000;
/** How long other windows get to save and close before an installation. */
const closeOthersWaitMs = 8000;
/**
 * An installation that reports nothing for this long has stalled. The shell ends a download
 * after 30 s without a byte (plus 15 s to connect), so its own failure normally comes first;
 * this limit is for what the shell cannot report, so the user is never kept from the notes.
 */
export const updateStallLimitMs = 60_000;

export const persistFailedText = "No se pudieron resguardar tus notas. Liberá espacio y reintentá.";
export const otherWindowText =
  "No se instaló la nueva versión: otra ventana de Corvela Tessaro tiene cambios que todavía no se pudieron guardar, y siguen ahí. Revisá esa ventana y volvé a intentarlo.";
export const installFailedText = "No se pudo instalar la nueva versión. Podés seguir trabajando y reintentar luego.";

/** What the flow asks of the rest of the page and of the shell. */
export interface UpdateSteps {
  checkForUpdate(): Promise<UpdateCheckResult>;
  hasOtherWindows(): Promise<boolean>;
  closeOtherWindows(timeoutMs: number): Promise<boolean>;
  /** Keeps the tabs snapshot; false when local storage refused it. */
  persist(): boolean;
  downloadAndRelaunch(update: AvailableUpdate, onProgress: (event: UpdateProgressEvent) => void): Promise<void>;
  openInstallerPage(userAgent: string): Promise<void>;
}

/** What the overlay draws. Replaced as a whole on every change. */
export interface UpdateView {
  phase: UpdatePhase;
  /** Once true it stays true: the overlay never takes the frame away. */
  frameMounted: boolean;
  update: AvailableUpdate | null;
  downloaded: number;
  /** 0 while the size is unknown. */
  total: number;
  /** Chooses the label of the button that goes on to the notes. */
  firstTime: boolean;
  failureText: string;
}

/** The flow of one overlay. */
export interface UpdateFlow {
  view(): UpdateView;
  subscribe(listener: () => void): () => void;
  /** The check at start; it runs once however often it is asked for. */
  start(): void;
  runUpdateCheck(atStart: boolean): Promise<void>;
  installUpdate(update: AvailableUpdate): Promise<void>;
  /** The page's window got the focus. */
  windowFocused(): void;
  /** "Continuar con mis notas" or "Más tarde". */
  later(): void;
  /** "Actualizar ahora" or "Reintentar". */
  install(): void;
  /** "Descargar desde el sitio". */
  downloadFromSite(userAgent: string): void;
}

/** A new flow, in the phase "checking" with the frame not mounted. */
export function createUpdateFlow(steps: UpdateSteps): UpdateFlow {
  let state: UpdateView = {
    phase: "checking",
    frameMounted: false,
    update: null,
    downloaded: 0,
    total: 0,
    firstTime: true,
    failureText: "",
  };
  const listeners = new Set<() => void>();
  let started = false;
  let checkInFlight = false;
  let lastCheckAt = 0;
  let rememberedFocus: HTMLElement | null = null;
  // Each installation attempt has a number; events and answers of an abandoned one are dropped.
  let attempt = 0;
  let stallTimer: ReturnType<typeof setTimeout> | null = null;

  const set = (change: Partial<UpdateView>): void => {
    state = { ...state, ...change };
    for (const listener of [...listeners]) listener();
  };

  const rememberFocus = (): void => {
    const focused = document.activeElement;
    rememberedFocus = focused instanceof HTMLElement ? focused : null;
  };

  const stopWatching = (): void => {
    if (stallTimer !== null) clearTimeout(stallTimer);
    stallTimer = null;
  };

  const fail = (failureText: string): void => {
    stopWatching();
    attempt += 1;
    set({ failureText, frameMounted: true, phase: "failed" });
  };

  // Restarted by every sign of life of the installation. A successful one ends the page, so
  // the watch stays on until then.
  const watchForStall = (): void => {
    stopWatching();
    stallTimer = setTimeout(() => {
      stallTimer = null;
      fail(installFailedText);
    }, updateStallLimitMs);
  };

  const onProgress = (current: number, event: UpdateProgressEvent): void => {
    if (current !== attempt) return;
    watchForStall();
    if (event.event === "Started") {
      set({ total: event.data.contentLength ?? 0, downloaded: 0, phase: "downloading" });
    } else if (event.event === "Progress") {
      set({ downloaded: state.downloaded + event.data.chunkLength });
    } else {
      set({ phase: "installing" });
    }
  };

  const installUpdate = async (update: AvailableUpdate): Promise<void> => {
    if (state.frameMounted && !steps.persist()) {
      set({ failureText: persistFailedText, phase: "failed" });
      return;
    }
    attempt += 1;
    const current = attempt;
    set({ failureText: "", downloaded: 0, total: 0, phase: "downloading" });
    watchForStall();
    try {
      const othersClosed = await steps.closeOtherWindows(closeOthersWaitMs);
      if (current !== attempt) return;
      if (!othersClosed) {
        fail(otherWindowText);
        return;
      }
      await steps.downloadAndRelaunch(update, (event) => onProgress(current, event));
    } catch {
      if (current === attempt) fail(installFailedText);
    }
  };

  const runUpdateCheck = async (atStart: boolean): Promise<void> => {
    if (checkInFlight || state.phase === "downloading" || state.phase === "installing") return;
    if (!atStart && state.phase !== "idle") return;
    checkInFlight = true;
    try {
      const result = await steps.checkForUpdate();
      lastCheckAt = Date.now();
      if (result.state === "available") {
        set({ update: result.update });
        if (atStart) {
          const othersOpen = await steps.hasOtherWindows().catch(() => false);
          if (!othersOpen) {
            await installUpdate(result.update);
            return;
          }
          rememberFocus();
          set({ phase: "available" });
        } else if (state.phase === "idle") {
          rememberFocus();
          set({ phase: "available" });
        }
      } else if (atStart) {
        set({ frameMounted: true, firstTime: false, phase: "idle" });
      }
    } finally {
      checkInFlight = false;
    }
  };

  return {
    view: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    start() {
      if (started) return;
      started = true;
      void runUpdateCheck(true);
    },
    runUpdateCheck,
    installUpdate,
    windowFocused() {
      if (state.phase === "idle" && Date.now() - lastCheckAt >= updateFocusRecheckMs) void runUpdateCheck(false);
    },
    later() {
      set({ frameMounted: true, firstTime: false, phase: "idle" });
      const focus = rememberedFocus;
      rememberedFocus = null;
      focus?.focus();
    },
    install() {
      if (state.update) void installUpdate(state.update);
    },
    downloadFromSite(userAgent) {
      steps.openInstallerPage(userAgent).catch((error: unknown) => console.error(error));
    },
  };
}
