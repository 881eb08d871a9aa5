// The frame's side of the sidebar: its width, and the root's class and variable that place the
// editor beside it.
import { useEffect, useState } from "react";
import { loadSidebarWidth } from "../sidebar/sidebarWidth";
import { sidebarOpenClass } from "../events/rootClasses";

/** The sidebar's width, starting from the stored one; the root follows visibility and width. */
export function useSidebarLayout(
  visible: boolean,
  root: HTMLElement = document.documentElement,
): { width: number; setWidth(width: number): void } {
  const [width, setWidth] = useState(loadSidebarWidth);

  useEffect(() => {
    root.classList.toggle(sidebarOpenClass, visible);
    root.style.setProperty("--sidebar-w", `${width}px`);
  }, [visible, width, root]);

  useEffect(() => () => root.classList.remove(sidebarOpenClass), [root]);

  return { width, setWidth };
}
