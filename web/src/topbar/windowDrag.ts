// The title row moves the window: a primary press on it starts the native drag, except on the
// things one presses for their own sake.
import { startDragging } from "../shell/windowEvents";

/** What a press on these never drags. */
const pressable = 'button, input, select, textarea, a, [role="button"], .topbar-controls';

/** Whether a press of `button` on `target` moves the window. */
export function pressDragsWindow(target: EventTarget | null, button: number): boolean {
  if (button !== 0) return false;
  if (!(target instanceof Element)) return true;
  return target.closest(pressable) === null;
}

/** Starts dragging the window for a press in the title row, inside the shell only; a failure does nothing. */
export function dragWindowFrom(event: { target: EventTarget | null; button: number }): void {
  if (!pressDragsWindow(event.target, event.button)) return;
  startDragging().catch(() => undefined);
}
