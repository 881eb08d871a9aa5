// For tests: a sidebar over the in-memory disk and a store of its own, with the gestures a user
// makes on it, and a stand-in layout (jsdom lays nothing out) that puts the lines where their
// styles say.
import { act } from "react";
import { expect, vi } from "vitest";
import { renderView, settle, type RenderedView } from "../../testing/renderView";
import { setUpStore, type StoreHarness } from "../../documents/testing/storeHarness";
import { onPageEvent, pageEvent } from "../../events/pageEvents";
import { Sidebar } from "../Sidebar";

/** A mounted sidebar. */
export interface SidebarFixture {
  h: StoreHarness;
  view: RenderedView;
  widths: number[];
  /** Takes the sidebar down and mounts a fresh one over the same store. */
  remount(): Promise<void>;
  tearDown(): Promise<void>;
}

/** Mounts a sidebar over `files` with `root` as notes folder, and lets its first listing finish. */
export async function mountSidebar(files: Record<string, string>, root: string | null): Promise<SidebarFixture> {
  const h = setUpStore(files, root);
  h.commands.editor_notes_folder_allow = () => null;
  const widths: number[] = [];
  const mount = () => renderView(<Sidebar width={248} onWidth={(width) => widths.push(width)} store={h.docs.store} />);
  const fixture: SidebarFixture = {
    h,
    view: mount(),
    widths,
    async remount() {
      fixture.view.unmount();
      fixture.view = mount();
      await settle();
    },
    async tearDown() {
      fixture.view.unmount();
      await settle();
      h.tearDown();
      document.documentElement.className = "";
    },
  };
  await settle();
  return fixture;
}

/** The tree body (a tree to assistive technology only while it lists entries). */
export const tree = (): HTMLElement => document.querySelector<HTMLElement>(".sidebar-body")!;

/** The row of a path, if drawn. */
export function rowOf(path: string): HTMLElement | undefined {
  return Array.from(document.querySelectorAll<HTMLElement>(".tree-row")).find((row) => row.dataset.path === path);
}

/** The paths of the drawn rows, in order. */
export const rowPaths = (): string[] =>
  Array.from(document.querySelectorAll<HTMLElement>(".tree-row"), (row) => row.dataset.path!);

/** The button with this text or accessible name. */
export function button(name: string): HTMLButtonElement | undefined {
  return Array.from(document.querySelectorAll("button")).find(
    (b) => b.textContent === name || b.getAttribute("aria-label") === name,
  );
}

/** The rename box. */
export const renameBox = (): HTMLInputElement | null => document.querySelector<HTMLInputElement>("input.tree-rename");

/** Dispatches an event inside act and lets the work it starts finish. */
export async function fire(target: EventTarget, event: Event): Promise<void> {
  await act(async () => {
    target.dispatchEvent(event);
  });
  await settle();
}

export const click = (target: Element | undefined, detail = 1): Promise<void> => {
  expect(target).toBeTruthy();
  return fire(target!, new MouseEvent("click", { bubbles: true, cancelable: true, detail }));
};

/** Both clicks of a double-click, then the double-click. */
export async function doubleClick(target: Element | undefined): Promise<void> {
  await click(target, 1);
  await click(target, 2);
  await fire(target!, new MouseEvent("dblclick", { bubbles: true, cancelable: true, detail: 2 }));
}

export const press = (target: Element, key: string, init: KeyboardEventInit = {}): Promise<void> =>
  fire(target, new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init }));

/** Types a whole new value into the rename box. */
export async function typeName(text: string): Promise<void> {
  const box = renameBox();
  expect(box).not.toBeNull();
  await act(async () => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(box, text);
    box!.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

/** The notices raised, with their kinds. */
export function collectNotices(): Array<{ message: string; kind: string }> {
  const seen: Array<{ message: string; kind: string }> = [];
  onPageEvent(pageEvent.notice, ({ detail }) =>
    seen.push(typeof detail === "string" ? { message: detail, kind: "err" } : detail),
  );
  return seen;
}

const treeTop = 100;

/**
 * Lays the tree out as a browser would: the body at the top 100 px, 248 px wide and 600 px high,
 * scrolled by its `scrollTop`; the box of lines at its top, and each drawn line where its style
 * places it. `yOf` answers the height of a point of a drawn row.
 */
export function layOutTree(): { yOf(path: string, fraction: number): number; below(): number } {
  const linesTop = (): number => treeTop - tree().scrollTop;
  const styleOf = (element: HTMLElement) => ({
    top: parseFloat(element.style.top),
    height: parseFloat(element.style.height),
  });
  vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
    if (this === tree()) return new DOMRect(0, treeTop, 248, 600);
    if (!(this instanceof HTMLElement)) return new DOMRect();
    if (this.classList.contains("tree-lines")) return new DOMRect(0, linesTop(), 248, parseFloat(this.style.height));
    if (!this.classList.contains("tree-row") && !this.classList.contains("tree-empty")) return new DOMRect();
    const { top, height } = styleOf(this);
    return new DOMRect(0, linesTop() + top, 248, height);
  });
  return {
    yOf(path, fraction) {
      const row = rowOf(path);
      expect(row, `the row of ${path} is drawn`).toBeTruthy();
      const { top, height } = styleOf(row!);
      return linesTop() + top + fraction * height;
    },
    below: () => linesTop() + parseFloat(tree().querySelector<HTMLElement>(".tree-lines")!.style.height) + 10,
  };
}

/** A stand-in for the drag data shared by the events of one drag. */
export function dragData(types: string[] = [], files: File[] = []): DataTransfer {
  const values = new Map<string, string>();
  const data = {
    get types() {
      return [...types, ...values.keys()];
    },
    setData: (type: string, value: string) => void values.set(type, value),
    getData: (type: string) => values.get(type) ?? "",
    effectAllowed: "all",
    dropEffect: "none",
    items: [],
    files,
  };
  return data as unknown as DataTransfer;
}

/** A drag event at height `clientY`; answers whether the page accepted it (prevented its default). */
export async function drag(
  target: Element,
  type: string,
  data: DataTransfer,
  clientY = 0,
  relatedTarget: EventTarget | null = null,
): Promise<boolean> {
  const event = new MouseEvent(type, { bubbles: true, cancelable: true, clientY, relatedTarget });
  Object.defineProperty(event, "dataTransfer", { value: data });
  await fire(target, event);
  return event.defaultPrevented;
}
