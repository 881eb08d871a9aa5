// The note's caret blinks while the user works in it and stops, shown, once nothing was typed,
// selected or focused for a while, as the desktop's own text fields do. Its blink is an
// animation, and the engine draws an animation at the display's rate: left running, it would
// wake the program some fifty times a second for as long as a note is open.
import { EditorView, ViewPlugin, type ViewUpdate } from "@codemirror/view";

/** How long the caret blinks after the last edit, selection or focus change: the desktop's default. */
export const caretRestMs = 10_000;

const restingAttribute = "data-caret-resting";

// Over the library's blink, which it sets on the layer's own style.
const restingTheme = EditorView.baseTheme({
  [`&[${restingAttribute}] > .cm-scroller > .cm-cursorLayer`]: { animation: "none !important" },
});

// One timer at a time, and none at rest: an edit only notes its time, and a timer that runs out
// early waits for the rest.
class CaretRest {
  private lastActivity = performance.now();
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly view: EditorView) {
    this.arm(caretRestMs);
  }

  update(update: ViewUpdate): void {
    if (!(update.docChanged || update.selectionSet || update.focusChanged)) return;
    this.lastActivity = performance.now();
    if (this.timer !== null) return;
    this.view.dom.removeAttribute(restingAttribute);
    this.arm(caretRestMs);
  }

  destroy(): void {
    if (this.timer !== null) clearTimeout(this.timer);
  }

  private arm(ms: number): void {
    this.timer = setTimeout(this.due, ms);
  }

  private readonly due = (): void => {
    this.timer = null;
    const quiet = performance.now() - this.lastActivity;
    if (quiet < caretRestMs) this.arm(caretRestMs - quiet);
    else this.view.dom.setAttribute(restingAttribute, "");
  };
}

/** Stops the caret's blink `caretRestMs` after the last edit, selection or focus change. */
export const caretRest = [ViewPlugin.fromClass(CaretRest), restingTheme];
