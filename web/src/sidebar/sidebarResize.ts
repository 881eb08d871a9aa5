// Dragging the sidebar's right edge to set its width; a double-click puts the default back.
import { clampSidebarWidth, defaultSidebarWidth, storeSidebarWidth } from "./sidebarWidth";

/** The document root's class while the edge is dragged: a column-resize cursor everywhere. */
const resizingClass = "sidebar-resizing";

/**
 * Follows the mouse from a press on the edge at `startX` with the sidebar `startWidth` wide,
 * reporting every width; on release the last one is stored. Answers the function that stops early.
 */
export function startResize(startX: number, startWidth: number, onWidth: (width: number) => void): () => void {
  const root = document.documentElement;
  let last = startWidth;
  root.classList.add(resizingClass);
  const onMove = (event: MouseEvent): void => {
    last = clampSidebarWidth(startWidth + event.clientX - startX);
    onWidth(last);
  };
  const stop = (): void => {
    window.removeEventListener("mousemove", onMove);
    window.removeEventListener("mouseup", onUp);
    root.classList.remove(resizingClass);
  };
  const onUp = (): void => {
    stop();
    storeSidebarWidth(last);
  };
  window.addEventListener("mousemove", onMove);
  window.addEventListener("mouseup", onUp);
  return stop;
}

/** The double-click on the edge: the default width, stored. */
export function resetWidth(onWidth: (width: number) => void): void {
  onWidth(defaultSidebarWidth);
  storeSidebarWidth(defaultSidebarWidth);
}
