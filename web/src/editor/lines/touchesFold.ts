import type { EditorState } from "@codemirror/state";
import { foldedRanges } from "@codemirror/language";

/** Whether a folded range touches `from`…`to`. */
export function touchesFold(state: EditorState, from: number, to: number): boolean {
  let touches = false;
  foldedRanges(state).between(from, to, () => {
    touches = true;
    return false;
  });
  return touches;
}
