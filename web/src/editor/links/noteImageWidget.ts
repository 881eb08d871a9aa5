// A local image drawn in place of its note text. The picture is read through the shell's file
// service into an object URL; until it has loaded (or when it cannot load) the source text shows.
// Once selected, its corner handles (or the arrow keys on a focused handle) change its width,
// which is written back into the note.
import { Transaction } from "@codemirror/state";
import { isolateHistory } from "@codemirror/commands";
import { WidgetType, type EditorView } from "@codemirror/view";
import { readImageBlob } from "./imageFiles";
import { imageMarkup, type ImageReference } from "./imageMarkup";
import { imageSelection } from "./imageSelection";
import { imageServices } from "./imageServices";

const corners = [
  { name: "nw", label: "superior izquierda", x: -1, y: -1 },
  { name: "ne", label: "superior derecha", x: 1, y: -1 },
  { name: "sw", label: "inferior izquierda", x: -1, y: 1 },
  { name: "se", label: "inferior derecha", x: 1, y: 1 },
] as const;

type Corner = (typeof corners)[number];

/** Width change of one arrow key on a focused handle, in CSS pixels. */
const keyboardResizeStep = 8;

const arrowSteps: Readonly<Record<string, number>> = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 };

interface Drag {
  pointer: number;
  corner: Corner;
  startX: number;
  startY: number;
  startWidth: number;
  ratio: number;
  doc: EditorView["state"]["doc"];
  moved: boolean;
  width: number;
}

const controllers = new WeakMap<HTMLElement, ImageElement>();

function element<K extends keyof HTMLElementTagNameMap>(tag: K, className: string): HTMLElementTagNameMap[K] {
  const made = document.createElement(tag);
  made.className = className;
  return made;
}

/** The widest an image may be shown: the editor's content area. */
function contentWidth(view: EditorView): number {
  const style = getComputedStyle(view.contentDOM);
  const width =
    view.contentDOM.clientWidth - (parseFloat(style.paddingLeft) || 0) - (parseFloat(style.paddingRight) || 0);
  return Math.max(1, Math.floor(width));
}

/** The element of one drawn image and what it does. */
export class ImageElement {
  readonly dom = element("span", "cm-note-image");
  readonly picture = element("img", "cm-note-image-picture");
  private readonly source = element("span", "cm-note-image-source");
  private url: string | null = null;
  private destroyed = false;
  private drag: Drag | null = null;

  constructor(
    readonly view: EditorView,
    public reference: ImageReference,
  ) {
    const preview = element("span", "cm-note-image-preview");
    this.picture.draggable = false;
    preview.append(this.picture);
    for (const corner of corners) preview.append(this.handle(corner));
    this.dom.append(preview, this.source);
    controllers.set(this.dom, this);
    this.show();

    this.picture.addEventListener("mousedown", (event) => event.preventDefault());
    this.picture.addEventListener("click", () => {
      this.view.focus();
      this.selection()?.select(this);
    });
    this.dom.addEventListener("keydown", (event) => {
      if (event.target !== this.dom) return;
      if (event.key === "Enter" || event.key === " ") {
        event.preventDefault();
        this.selection()?.select(this);
      } else if (event.key === "Escape") {
        event.preventDefault();
        this.selection()?.clear(this);
        this.view.focus();
      }
    });
    this.picture.addEventListener("load", () => {
      if (this.destroyed) return;
      this.dom.classList.add("is-loaded");
      this.dom.tabIndex = 0;
      this.view.requestMeasure();
    });
    this.picture.addEventListener("error", () => this.release());
    void this.load();
  }

  /** The controller of a widget element. */
  static of(dom: HTMLElement): ImageElement | undefined {
    return controllers.get(dom);
  }

  private selection() {
    return this.view.plugin(imageSelection);
  }

  private async load(): Promise<void> {
    // Images are drawn only where the state has image services.
    const services = this.view.state.facet(imageServices);
    if (!services) return;
    try {
      const blob = await readImageBlob(services.files(), this.reference.path, this.reference.type);
      if (this.destroyed) return;
      this.url = URL.createObjectURL(blob);
      this.picture.src = this.url;
    } catch {
      // The source text stays; a file that cannot be read is no error of the note.
    }
  }

  private release(): void {
    if (this.url !== null) URL.revokeObjectURL(this.url);
    this.url = null;
  }

  private show(): void {
    const { reference } = this;
    this.source.textContent = reference.source;
    this.picture.alt = reference.alt || "Imagen adjunta";
    this.picture.title = reference.title ?? "";
    this.picture.style.width = reference.width === undefined ? "" : `${reference.width}px`;
  }

  /** Takes a new reference for the same file without reloading the picture. */
  update(reference: ImageReference): void {
    this.reference = reference;
    if (!this.drag) this.show();
  }

  destroy(): void {
    this.destroyed = true;
    this.selection()?.clear(this);
    this.release();
  }

  private shownWidth(): number {
    return this.picture.getBoundingClientRect().width / (this.view.scaleX || 1);
  }

  private clamp(width: number): number {
    return Math.min(contentWidth(this.view), Math.max(1, Math.round(width)));
  }

  private handle(corner: Corner): HTMLButtonElement {
    const button = element("button", `cm-note-image-handle cm-note-image-handle-${corner.name}`);
    button.type = "button";
    button.setAttribute("aria-label", `Cambiar tamaño de la imagen, esquina ${corner.label}`);
    button.addEventListener("keydown", (event) => {
      const step = arrowSteps[event.key];
      if (step === undefined) return;
      event.preventDefault();
      this.saveWidth(this.clamp(this.shownWidth() + step * keyboardResizeStep));
    });
    button.addEventListener("pointerdown", (event) => this.startDrag(event, corner, button));
    button.addEventListener("pointermove", (event) => this.moveDrag(event));
    button.addEventListener("pointerup", (event) => this.endDrag(event, true));
    button.addEventListener("pointercancel", (event) => this.endDrag(event, false));
    button.addEventListener("lostpointercapture", (event) => this.endDrag(event, false));
    return button;
  }

  private startDrag(event: PointerEvent, corner: Corner, button: HTMLButtonElement): void {
    if (event.button !== 0 || this.view.state.readOnly) return;
    event.preventDefault();
    button.setPointerCapture?.(event.pointerId);
    const box = this.picture.getBoundingClientRect();
    const startWidth = box.width / (this.view.scaleX || 1);
    this.drag = {
      pointer: event.pointerId,
      corner,
      startX: event.clientX,
      startY: event.clientY,
      startWidth,
      ratio: box.height > 0 ? box.width / box.height : 1,
      doc: this.view.state.doc,
      moved: false,
      width: startWidth,
    };
  }

  private moveDrag(event: PointerEvent): void {
    const drag = this.drag;
    if (!drag || event.pointerId !== drag.pointer) return;
    const rawX = event.clientX - drag.startX;
    const rawY = event.clientY - drag.startY;
    if (!drag.moved && Math.abs(rawX) < 2 && Math.abs(rawY) < 2) return;
    drag.moved = true;
    const dx = (rawX / (this.view.scaleX || 1)) * drag.corner.x;
    const dy = (rawY / (this.view.scaleY || 1)) * drag.corner.y;
    const amount = Math.abs(dx) >= Math.abs(dy) ? dx : dy * drag.ratio;
    drag.width = this.clamp(drag.startWidth + amount);
    this.picture.style.width = `${drag.width}px`;
  }

  private endDrag(event: PointerEvent, save: boolean): void {
    const drag = this.drag;
    if (!drag || event.pointerId !== drag.pointer) return;
    this.drag = null;
    this.show();
    if (save && drag.moved && this.view.state.doc === drag.doc && drag.width !== Math.round(drag.startWidth))
      this.saveWidth(drag.width);
  }

  /** Writes the image at width `width` into the note, as its own undo step. */
  saveWidth(width: number): void {
    const { view, reference } = this;
    const natural = this.picture.naturalWidth;
    if (!this.dom.isConnected || view.state.readOnly || natural === 0) return;
    if (width === (reference.width ?? natural)) return;
    let at: number;
    try {
      at = view.posAtDOM(this.dom);
    } catch {
      return;
    }
    if (view.state.sliceDoc(at, at + reference.source.length) !== reference.source) return;
    view.dispatch({
      changes: { from: at, to: at + reference.source.length, insert: imageMarkup(reference, width, natural) },
      annotations: [isolateHistory.of("full"), Transaction.userEvent.of("input")],
    });
  }
}

/** The widget of one drawn image. */
export class NoteImageWidget extends WidgetType {
  constructor(readonly reference: ImageReference) {
    super();
  }

  eq(other: NoteImageWidget): boolean {
    const a = this.reference;
    const b = other.reference;
    return a.path === b.path && a.note === b.note && a.source === b.source;
  }

  toDOM(view: EditorView): HTMLElement {
    return new ImageElement(view, this.reference).dom;
  }

  updateDOM(dom: HTMLElement): boolean {
    const image = ImageElement.of(dom);
    if (!image || image.reference.path !== this.reference.path) return false;
    image.update(this.reference);
    return true;
  }

  destroy(dom: HTMLElement): void {
    ImageElement.of(dom)?.destroy();
  }

  ignoreEvent(event: Event): boolean {
    if (event instanceof KeyboardEvent) return !(event.ctrlKey || event.metaKey);
    return true;
  }
}
