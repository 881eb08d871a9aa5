// For tests: mounts a view into the document with React's act, and takes it down again.
import { act, type ReactNode } from "react";
import { createRoot } from "react-dom/client";
import { vi } from "vitest";
import "./noLayout";

declare global {
  // Tells React that updates are wrapped in act, so it warns about those that are not.
  var IS_REACT_ACT_ENVIRONMENT: boolean | undefined;
}

/** A mounted view. */
export interface RenderedView {
  container: HTMLElement;
  unmount(): void;
}

/** Renders `node` into a fresh element of the body. */
export function renderView(node: ReactNode): RenderedView {
  globalThis.IS_REACT_ACT_ENVIRONMENT = true;
  const container = document.createElement("div");
  document.body.append(container);
  const root = createRoot(container);
  act(() => root.render(node));
  return {
    container,
    unmount() {
      act(() => root.unmount());
      container.remove();
    },
  };
}

/** Lets pending promises and (fake) timers up to `ms` run, inside act. */
export async function settle(ms = 0): Promise<void> {
  await act(async () => {
    if (vi.isFakeTimers()) await vi.advanceTimersByTimeAsync(ms);
    else await new Promise((resolve) => setTimeout(resolve, ms));
  });
}

/**
 * Lets the callbacks that are waiting for the next animation frame run, inside act: frames run
 * their callbacks in the order they were asked for, so those asked for before this one are done.
 */
export async function nextFrame(): Promise<void> {
  await act(async () => {
    await new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));
  });
}
