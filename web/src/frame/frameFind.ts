// The frame's side of the find bar: whether it is shown, and the counter that asks it to take
// the focus again. The bar itself answers the next-match requests while it is shown.
import { useCallback, useEffect, useState } from "react";
import { emitPageEvent, onPageEvent, pageEvent } from "../events/pageEvents";
import { findOpenClass } from "../events/rootClasses";

/** What the frame hands the find bar. */
interface FindBarState {
  open: boolean;
  /** Grows with every request for the bar, also while it is shown. */
  request: number;
  close(): void;
}

/** Follows the find requests of the page; the root carries `find-open` while the bar is shown. */
export function useFindBar(root: HTMLElement = document.documentElement): FindBarState {
  const [open, setOpen] = useState(false);
  const [request, setRequest] = useState(0);

  useEffect(
    () =>
      onPageEvent(pageEvent.findOpen, () => {
        setOpen(true);
        setRequest((count) => count + 1);
      }),
    [],
  );

  useEffect(() => {
    root.classList.toggle(findOpenClass, open);
    if (open) return undefined;
    // A request for the next match while the bar is hidden opens the bar instead.
    return onPageEvent(pageEvent.findNext, () => emitPageEvent(pageEvent.findOpen));
  }, [open, root]);

  useEffect(() => () => root.classList.remove(findOpenClass), [root]);

  const close = useCallback(() => setOpen(false), []);
  return { open, request, close };
}
