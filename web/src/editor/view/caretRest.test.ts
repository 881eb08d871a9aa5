// @vitest-environment jsdom
import { EditorSelection } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { caretRestMs } from "./caretRest";
import { noteView, typeText, viewsOfEachTest } from "../testing/editorFixture";

const { keep } = viewsOfEachTest();
const resting = (view: EditorView) => view.dom.hasAttribute("data-caret-resting");

describe("caret rest", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const mount = () => keep(noteView("# Clase\n\nRepaso de |fracciones.").view);

  it("stops the blink once nothing happened for the rest time, and then no timer of the note's editor runs", () => {
    const view = mount();
    vi.advanceTimersByTime(caretRestMs - 1);
    expect(resting(view)).toBe(false);
    vi.advanceTimersByTime(1);
    expect(resting(view)).toBe(true);
    // At rest the editor waits for the user: nothing of it is left to wake the page.
    expect(vi.getTimerCount()).toBe(0);
  });

  it("counts the rest time from the last edit or selection change", () => {
    const view = mount();
    vi.advanceTimersByTime(6000);
    typeText(view, "x");
    vi.advanceTimersByTime(caretRestMs - 1);
    expect(resting(view)).toBe(false);
    view.dispatch({ selection: EditorSelection.cursor(0) });
    vi.advanceTimersByTime(caretRestMs - 1);
    expect(resting(view)).toBe(false);
    vi.advanceTimersByTime(1);
    expect(resting(view)).toBe(true);
  });

  it.each([
    ["typing", (view: EditorView) => typeText(view, "a")],
    ["moving the cursor", (view: EditorView) => view.dispatch({ selection: EditorSelection.cursor(2) })],
  ])("blinks again at once on %s after a rest, and rests again later", (_what, act) => {
    const view = mount();
    vi.advanceTimersByTime(caretRestMs);
    expect(resting(view)).toBe(true);
    act(view);
    expect(resting(view)).toBe(false);
    vi.advanceTimersByTime(caretRestMs);
    expect(resting(view)).toBe(true);
  });

  it("blinks again when the editor gets the focus after a rest", () => {
    const view = mount();
    vi.advanceTimersByTime(caretRestMs);
    expect(resting(view)).toBe(true);
    view.focus();
    vi.advanceTimersByTime(20);
    expect(view.hasFocus).toBe(true);
    expect(resting(view)).toBe(false);
  });

  it("leaves no timer behind when the editor goes", () => {
    const view = mount();
    expect(vi.getTimerCount()).toBeGreaterThan(0);
    view.destroy();
    expect(vi.getTimerCount()).toBe(0);
  });
});
