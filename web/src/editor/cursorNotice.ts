// The cursor-return ring setting, as the appearance settings store it.

const storageKey = "corvela_editor_aviso_cursor";

/** Whether the cursor ring is on: true unless storage holds "apagado" (true when unreadable). */
export function cursorNoticeEnabled(): boolean {
  try {
    return window.localStorage.getItem(storageKey) !== "apagado";
  } catch {
    return true;
  }
}
