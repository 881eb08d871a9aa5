// The tree's lines, drawn only near the part of the body in view: a box as high as all lines,
// with the lines in view (and a margin above and below) placed in it at the heights the model
// gives them. A folder of tens of thousands of notes thus costs the page a few dozen rows.
import { useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { useStore } from "zustand";
import { linesClass } from "./dropGeometry";
import type { SidebarRuntime } from "./sidebarModel";
import { rowsOf } from "./treeCommands";
import { drawMargin, scrollToShow } from "./treeGeometry";
import { entryAt, lineInfo, lineOfRow, linesBetween, lineTop, placeOf, rowIndexOf, type VisibleRows } from "./treeRows";
import { EmptyFolderLine, TreeItem, type TreeHandlers } from "./TreeView";

/** The part of the lines in view: from a height (in the lines' own heights) and as high as the body shows. */
interface View {
  from: number;
  height: number;
}

// Before the body is laid out (and where nothing is, as in tests) the window's height stands in,
// so that the first drawing already fills the body.
function shownHeight(scroller: HTMLElement): number {
  return scroller.clientHeight || window.innerHeight;
}

function viewOf(scroller: HTMLElement, box: HTMLElement): View {
  const from = scroller.getBoundingClientRect().top + scroller.clientTop - box.getBoundingClientRect().top;
  return { from, height: shownHeight(scroller) };
}

function sameView(a: View, b: View): boolean {
  return a.from === b.from && a.height === b.height;
}

// The lines to draw: those from `first` up to `end`, and the lines of `kept` rows wherever they are.
function linesToDraw(tree: VisibleRows, first: number, end: number, kept: readonly (string | null)[]): number[] {
  const drawn: number[] = [];
  for (let line = first; line < end; line++) drawn.push(line);
  for (const path of kept) {
    const row = path === null ? undefined : rowIndexOf(tree, path);
    const line = row === undefined ? undefined : lineOfRow(tree, row);
    if (line !== undefined && (line < first || line >= end)) drawn.push(line);
  }
  return drawn.length > end - first ? drawn.sort((a, b) => a - b) : drawn;
}

/** The rows and "Vacía" lines near the view, in a box as high as all of them. */
export function TreeLines({ sb, handlers }: { sb: SidebarRuntime; handlers: TreeHandlers }) {
  const tree = useStore(sb.model, (s) => rowsOf(sb, s));
  // The row being named and the one being dragged stay drawn: their box and the drag's source
  // must not go away when the tree scrolls.
  const naming = useStore(sb.model, (s) => s.renaming?.path ?? null);
  const dragging = useStore(sb.model, (s) => s.dragging);
  const reveal = useStore(sb.model, (s) => s.reveal);
  const box = useRef<HTMLDivElement>(null);
  const [view, setView] = useState<View>({ from: 0, height: window.innerHeight });

  useLayoutEffect(() => {
    const lines = box.current;
    const scroller = lines?.parentElement;
    if (!lines || !scroller) return;
    const measure = (): void => {
      const next = viewOf(scroller, lines);
      setView((last) => (sameView(last, next) ? last : next));
    };
    measure();
    scroller.addEventListener("scroll", measure, { passive: true });
    const resized = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    resized?.observe(scroller);
    return () => {
      scroller.removeEventListener("scroll", measure);
      resized?.disconnect();
    };
  }, []);

  useLayoutEffect(() => {
    if (reveal === null) return;
    sb.model.setState({ reveal: null });
    const lines = box.current;
    const scroller = lines?.parentElement;
    const row = rowIndexOf(tree, reveal.path);
    const line = row === undefined ? undefined : lineOfRow(tree, row);
    if (!lines || !scroller || line === undefined) return;
    // The lines' top within the scrolled content of the body.
    const offset = scroller.scrollTop - viewOf(scroller, lines).from;
    const to = scrollToShow(
      offset + lineTop(tree, line),
      offset + lineTop(tree, line + 1),
      scroller.scrollTop,
      shownHeight(scroller),
    );
    if (to === scroller.scrollTop) return;
    scroller.scrollTop = to;
    // Drawn in this same frame; the scroll event that follows finds the view unchanged.
    setView(viewOf(scroller, lines));
  }, [sb, reveal, tree]);

  const { first, end } = linesBetween(tree, view.from - drawMargin, view.from + view.height + drawMargin);
  const drawn: ReactNode[] = linesToDraw(tree, first, end, [naming, dragging]).map((at) => {
    const line = lineInfo(tree, at)!;
    const top = lineTop(tree, at);
    const height = lineTop(tree, at + 1) - top;
    const row = tree.rows.at(line.row)!;
    if (line.empty)
      return (
        <EmptyFolderLine
          key={`empty ${row.path}`}
          sb={sb}
          folder={row.path}
          depth={row.depth}
          top={top}
          height={height}
        />
      );
    return (
      <TreeItem
        key={row.path}
        sb={sb}
        handlers={handlers}
        row={row}
        entry={entryAt(tree, line.row)!}
        {...placeOf(tree, line.row)}
        top={top}
        height={height}
      />
    );
  });
  return (
    <div ref={box} className={linesClass} style={{ height: tree.height }}>
      {drawn}
    </div>
  );
}
