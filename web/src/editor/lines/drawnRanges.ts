// The ranges whose decorations a view needs: the visible ones, plus the lines of the selection's
// anchor and head when they lie outside the viewport (so that their atomic ranges exist). An
// empty text still has its one empty line.
import type { EditorView } from "@codemirror/view";

/** The ranges a view's own decorations cover. */
export function drawnRanges(view: EditorView): { from: number; to: number }[] {
  const ranges = view.visibleRanges.map(({ from, to }) => ({ from, to }));
  const { viewport } = view;
  for (const pos of [view.state.selection.main.anchor, view.state.selection.main.head]) {
    if (pos < viewport.from || pos > viewport.to) {
      const line = view.state.doc.lineAt(pos);
      ranges.push({ from: line.from, to: line.to });
    }
  }
  if (ranges.length === 0) ranges.push({ from: 0, to: 0 });
  return ranges;
}
