// Folding and unfolding a pill's body, with a short animation of its header.
import { Transaction } from "@codemirror/state";
import { foldEffect, unfoldEffect } from "@codemirror/language";
import type { EditorView } from "@codemirror/view";

const motionClasses = ["cm-pill-motion-collapse", "cm-pill-motion-expand"] as const;
const motionMs = 180;

function headerElement(view: EditorView, headerStart: number): HTMLElement | null {
  let node: Node | null;
  try {
    node = view.domAtPos(headerStart).node;
  } catch {
    return null;
  }
  const element = node instanceof HTMLElement ? node : (node?.parentElement ?? null);
  return element?.closest<HTMLElement>(".cm-line.cm-pill-header") ?? null;
}

function animateHeader(view: EditorView, headerStart: number, collapse: boolean): void {
  if (typeof requestAnimationFrame !== "function") return;
  requestAnimationFrame(() => {
    const line = headerElement(view, headerStart);
    if (!line) return;
    line.classList.remove(...motionClasses);
    void line.offsetWidth; // restart the animation when the same class comes back
    const motion = collapse ? motionClasses[0] : motionClasses[1];
    line.classList.add(motion);
    setTimeout(() => line.classList.remove(motion), motionMs);
  });
}

/**
 * Folds (or, when `collapsed`, unfolds) a pill's body range `from`–`to`; an empty range does
 * nothing.
 */
export function togglePillFold(
  view: EditorView,
  headerStart: number,
  from: number,
  to: number,
  collapsed: boolean,
): void {
  if (to <= from) return;
  const range = { from, to };
  view.dispatch({
    effects: collapsed ? unfoldEffect.of(range) : foldEffect.of(range),
    annotations: Transaction.addToHistory.of(false),
  });
  animateHeader(view, headerStart, !collapsed);
  view.focus();
}
