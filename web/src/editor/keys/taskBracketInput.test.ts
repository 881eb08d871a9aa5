// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { stateStr, typeText, viewsOfEachTest } from "../testing/editorFixture";

const { mount } = viewsOfEachTest();

describe("typing a task's brackets", () => {
  const cases: [string, string, string[], string][] = [
    ["'[' and ']' at the start of an indented line make a task", "  |", ["[", "]"], "  - [ ] |"],
    ["'[' and ']' before text make a task of the line", "|pan", ["[", "]"], "- [ ] |pan"],
  ];
  it.each(cases)("%s", (_name, before, typed, after) => {
    const view = mount(before);
    for (const text of typed) typeText(view, text);
    expect(stateStr(view.state)).toBe(after);
  });
});
