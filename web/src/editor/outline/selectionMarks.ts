// Selected text is painted line by line from each line's visible text start, so hidden prefixes
// and indentation never look selected.
import type { Range } from "@codemirror/state";
import { Decoration, ViewPlugin, type DecorationSet, type EditorView, type ViewUpdate } from "@codemirror/view";
import { textStart } from "../lines";

const selected = Decoration.mark({ class: "cm-text-selection" });

function buildMarks(view: EditorView): DecorationSet {
  const { state } = view;
  const marks: Range<Decoration>[] = [];
  const seen = new Set<string>();
  for (const range of state.selection.ranges) {
    if (range.empty) continue;
    for (const visible of view.visibleRanges) {
      const from = Math.max(range.from, visible.from);
      const to = Math.min(range.to, visible.to);
      if (from > to) continue;
      for (let pos = from; pos <= to;) {
        const line = state.doc.lineAt(pos);
        if (!(range.to === line.from && line.from > range.from)) {
          const start = Math.max(range.from, textStart(state, line));
          const end = Math.min(range.to, line.to);
          // Visible ranges split at folds, so a line can be reached twice.
          if (start < end && !seen.has(`${start}:${end}`)) {
            seen.add(`${start}:${end}`);
            marks.push(selected.range(start, end));
          }
        }
        if (line.to >= to) break;
        pos = line.to + 1;
      }
    }
  }
  return Decoration.set(marks, true);
}

/** Marks the selected text of every touched line with "cm-text-selection". */
export const selectionMarks = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    constructor(view: EditorView) {
      this.decorations = buildMarks(view);
    }
    update(update: ViewUpdate): void {
      if (update.docChanged || update.selectionSet || update.viewportChanged)
        this.decorations = buildMarks(update.view);
    }
  },
  { decorations: (plugin) => plugin.decorations },
);
