// When the window gets the focus back, a short ring shows where the cursor is.
import type { EditorView } from "@codemirror/view";

const ringClass = "focus-return-ring";
const ringLifetimeMs = 1600;

/** The ring's size for a line box of `lineHeight` pixels. */
export function ringSize(lineHeight: number): number {
  return Math.round(Math.min(150, Math.max(84, Math.max(lineHeight, 12) * 5)));
}

/** Draws the ring at the cursor; nothing when the cursor has no screen position. */
export function showCursorRing(view: EditorView): void {
  const head = view.state.selection.main.head;
  const coords = view.coordsAtPos(head);
  if (!coords) return;
  const size = ringSize(coords.bottom - coords.top);
  for (const old of document.querySelectorAll(`.${ringClass}`)) old.remove();
  const ring = document.createElement("div");
  ring.className = ringClass;
  ring.setAttribute("aria-hidden", "true");
  ring.style.left = `${coords.left}px`;
  ring.style.top = `${(coords.top + coords.bottom) / 2}px`;
  ring.style.width = `${size}px`;
  ring.style.height = `${size}px`;
  document.body.append(ring);
  const remove = () => ring.remove();
  ring.addEventListener("animationend", remove, { once: true });
  setTimeout(remove, ringLifetimeMs);
}
