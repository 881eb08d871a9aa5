// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { stateStr, typeText, viewsOfEachTest } from "../testing/editorFixture";

const { mount } = viewsOfEachTest();

describe("typing before a hidden prefix", () => {
  const cases: [string, string, string[], string][] = [
    ["a letter at the start of a task line goes after the checkbox", "|- [ ] a", ["x"], "- [ ] x|a"],
    ["a letter before a pill's box goes to the title", "|:::pill [ ] T", ["x"], ":::pill [ ] x|T"],
  ];
  it.each(cases)("%s", (_name, before, typed, after) => {
    const view = mount(before);
    for (const text of typed) typeText(view, text);
    expect(stateStr(view.state)).toBe(after);
  });
});
