// Closing an editor window: keep the tabs, save for a bounded time, then destroy the window.

/** The longest a close waits for the saves; the kept snapshot carries whatever they did not write. */
export const closeSaveLimitMs = 2500;

/** The alert when the tabs snapshot cannot be kept. */
export const persistFailedAlert = "No pude resguardar tus notas. Liberá espacio y volvé a cerrar.";
/** The alert when the window cannot be destroyed. */
export const destroyFailedAlert = "No pude cerrar la ventana. Intentá de nuevo.";

/** What a close does, in order. */
export interface CloseSteps {
  /** Keeps the tabs snapshot; false when local storage refused it. */
  persist(): boolean;
  /** Keeps the snapshot again and saves every document that needs it. */
  persistAndSaveAll(): Promise<void>;
  destroyWindow(): Promise<void>;
  /** The shell's message dialog; it does not wait for the user. */
  alert(text: string): void;
}

/**
 * The handler of the window's close requests. One close runs at a time: a request during a
 * close does nothing. `unmounted` tells a request that reached the page after the frame went
 * away: the page has nothing left to keep, so the window simply goes.
 */
export function createCloseHandler(steps: CloseSteps, unmounted: () => boolean): () => Promise<void> {
  let closing = false;

  const destroy = async (): Promise<void> => {
    try {
      await steps.destroyWindow();
    } catch (error) {
      closing = false;
      console.error("Error al cerrar:", error);
      steps.alert(destroyFailedAlert);
    }
  };

  return async () => {
    if (unmounted()) {
      await steps.destroyWindow().catch((error: unknown) => console.error("Error al cerrar:", error));
      return;
    }
    if (closing) return;
    closing = true;
    if (!steps.persist()) {
      closing = false;
      steps.alert(persistFailedAlert);
      return;
    }
    let timer: ReturnType<typeof setTimeout> | undefined;
    try {
      const saved = new Promise<void>((resolve) => resolve(steps.persistAndSaveAll())).catch((error: unknown) => {
        console.error("Error al guardar al cerrar:", error);
      });
      const limit = new Promise<void>((resolve) => {
        timer = setTimeout(resolve, closeSaveLimitMs);
      });
      await Promise.race([saved, limit]);
      await destroy();
    } finally {
      clearTimeout(timer);
    }
  };
}
