// After the appearance changed (font, size, line height, heading scales) every line height must be
// measured again. The request is an effect that a counter field counts; its parity is written on
// the first line, so that the line's markup differs and the library measures it anew.
import { StateEffect, StateField } from "@codemirror/state";
import { Decoration, EditorView } from "@codemirror/view";

/** Asks for a new measure of every line. */
export const appearanceRemeasure = StateEffect.define<null>();

const parity = ["0", "1"].map((value) =>
  Decoration.set(Decoration.line({ attributes: { "data-medida": value } }).range(0)),
);

/** Counts the `appearanceRemeasure` effects; "data-medida" on the first line holds the parity. */
export const remeasureCounter = StateField.define<number>({
  create: () => 0,
  update(value, tr) {
    for (const effect of tr.effects) if (effect.is(appearanceRemeasure)) value++;
    return value;
  },
  provide: (field) => EditorView.decorations.from(field, (count) => parity[count % 2]!),
});

/** The page variables whose values make up the appearance key. */
const appearanceVariables = [
  "--editor-font",
  "--editor-font-size",
  "--editor-line-height",
  "--heading-1-scale",
  "--heading-2-scale",
  "--heading-3-scale",
  "--heading-4-scale",
  "--heading-5-scale",
] as const;

/** The computed values of the appearance variables on the editor element, joined with "|". */
export function appearanceKey(view: EditorView): string {
  const style = getComputedStyle(view.dom);
  return appearanceVariables.map((name) => style.getPropertyValue(name).trim()).join("|");
}
