// Fold markers beside the lines that can fold (▾) and the folded ones (▸); on a pill header the
// marker only folds the rest of the header line.
import type { Extension } from "@codemirror/state";
import { foldGutter } from "@codemirror/language";
import type { ViewUpdate } from "@codemirror/view";
import { foldStartsChanged, toggleWrapFold } from "./foldStarts";
import { indentLevelsField, pillAt } from "../lines";

function marker(open: boolean): HTMLElement {
  const element = document.createElement("span");
  element.className = `cm-fold-toggle cm-fold-toggle--${open ? "open" : "closed"}`;
  element.textContent = open ? "▾" : "▸";
  element.title = open ? "Plegar" : "Desplegar";
  return element;
}

const levelsChanged = (update: ViewUpdate): boolean =>
  update.startState.field(indentLevelsField, false) !== update.state.field(indentLevelsField, false);

/** The fold gutter of notes. */
export function noteFoldGutter(): Extension {
  return foldGutter({
    markerDOM: marker,
    foldingChanged: (update) => update.docChanged || foldStartsChanged(update) || levelsChanged(update),
    domEventHandlers: {
      click(view, block) {
        const line = view.state.doc.lineAt(block.from);
        const pill = pillAt(view.state, line.number);
        if (!pill || pill.headerLine !== line.number) return false;
        toggleWrapFold(view, line);
        return true;
      },
    },
  });
}
