// A plain click on a pill header (away from its controls and title) folds or unfolds the pill.
// The click is not consumed, so the editor still places the cursor.
import { EditorView } from "@codemirror/view";
import { isPillCollapsed, pillAt, pillEnd, togglePillFold } from "../lines";

const controls = [
  ".cm-pill-checkbox-slot",
  ".cm-pill-fold-toggle",
  ".cm-pill-title",
  ".cm-pill-title-placeholder",
  ".cm-foldPlaceholder",
  "input",
  "button",
].join(", ");

/** Folds a pill on a click on its header line. */
export const pillHeaderClick = EditorView.domEventHandlers({
  click(event, view) {
    if (event.button !== 0 || event.detail !== 1 || event.ctrlKey || event.metaKey || event.altKey || event.shiftKey)
      return false;
    const target = event.target instanceof Element ? event.target : null;
    const lineElement = target?.closest<HTMLElement>(".cm-line.cm-pill-header");
    if (!target || !lineElement || !view.contentDOM.contains(lineElement) || target.closest(controls)) return false;
    if (!view.state.selection.main.empty || view.state.selection.ranges.length > 1) return false;
    const pill = pillAt(view.state, view.state.doc.lineAt(view.posAtDOM(lineElement)).number);
    if (!pill || pill.lastLine === pill.headerLine) return false;
    togglePillFold(view, pill.headerFrom, pill.headerTo, pillEnd(view.state, pill), isPillCollapsed(view.state, pill));
    return false;
  },
});
