// Whether the editor shows a ring where the cursor was when the window gets the focus back. Kept
// beside the appearance, shown in the font popover, but not part of the appearance record.

export const cursorNoticeStorageKey = "corvela_editor_aviso_cursor";

// The last value set in this page: it wins over storage, which may have refused the write.
let remembered: boolean | undefined;

/** True unless turned off in this page, or stored as "apagado"; true when storage cannot be read. */
export function cursorNoticeEnabled(): boolean {
  if (remembered !== undefined) return remembered;
  try {
    return localStorage.getItem(cursorNoticeStorageKey) !== "apagado";
  } catch {
    return true;
  }
}

/** Turns the ring on or off, for this page and in storage (a refused write is let go). */
export function setCursorNotice(on: boolean): void {
  remembered = on;
  try {
    localStorage.setItem(cursorNoticeStorageKey, on ? "encendido" : "apagado");
  } catch {
    // Kept in memory for this page only.
  }
}

/** For tests: forgets the value set in this page. */
export const __test = {
  forget(): void {
    remembered = undefined;
  },
};
