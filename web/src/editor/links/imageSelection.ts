// At most one drawn image of an editor is selected. A press or a focus anywhere outside the
// selected image's element ends the selection.
import { ViewPlugin, type EditorView } from "@codemirror/view";

/** What the selection needs of a drawn image. */
export interface SelectableImage {
  readonly dom: HTMLElement;
}

class ImageSelection {
  selected: SelectableImage | null = null;

  constructor(readonly view: EditorView) {
    document.addEventListener("pointerdown", this.onOutside, true);
    document.addEventListener("mousedown", this.onOutside, true);
    document.addEventListener("focusin", this.onOutside, true);
  }

  select(image: SelectableImage): void {
    if (this.selected === image) return;
    this.selected?.dom.classList.remove("is-selected");
    this.selected = image;
    image.dom.classList.add("is-selected");
  }

  clear(image?: SelectableImage): void {
    if (!this.selected || (image && this.selected !== image)) return;
    this.selected.dom.classList.remove("is-selected");
    this.selected = null;
  }

  private readonly onOutside = (event: Event): void => {
    const target = event.target;
    if (this.selected && !(target instanceof Node && this.selected.dom.contains(target))) this.clear();
  };

  destroy(): void {
    document.removeEventListener("pointerdown", this.onOutside, true);
    document.removeEventListener("mousedown", this.onOutside, true);
    document.removeEventListener("focusin", this.onOutside, true);
  }
}

/** The selected image of a view. */
export const imageSelection = ViewPlugin.fromClass(ImageSelection);
