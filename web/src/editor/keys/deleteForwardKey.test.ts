// @vitest-environment jsdom
import { foldEffect } from "@codemirror/language";
import { describe, expect, it } from "vitest";
import { deleteForwardKey } from "./deleteForwardKey";
import { scanPills } from "../lines";
import { runKey, viewsOfEachTest } from "../testing/editorFixture";

const { mount } = viewsOfEachTest();

// A case: [name, document before, document after (null: the key is not handled)].
type KeyCase = [string, string, string | null];

describe("Delete", () => {
  const cases: KeyCase[] = [
    ["at the end of a line with text before a pill unwraps that pill", "a|\n:::pill [ ] T\n  b", "a|\n- [ ] T\nb"],
    ["at the end of a blank line above a pill pulls the pill up", "a\n|\n:::pill [ ] T", "a\n|:::pill [ ] T"],
    ["never merges two pills", ":::pill [ ] A\n  x|\n:::pill [ ] B", ":::pill [ ] A\n  x|\n:::pill [ ] B"],
    [
      "joins the next body line of the same pill without its prefix",
      ":::pill [ ] A\n  x|\n  y",
      ":::pill [ ] A\n  x|y",
    ],
    ["joins the next task line", "a|\n- [ ] b", "a |b"],
    ["at a pill header's start unwraps the pill", "|:::pill [ ] T\n  a", "- [ ] |T\na"],
    ["at the start of a pill body line takes it out of the pill", ":::pill [ ] T\n|  a", ":::pill [ ] T\n|a"],
    ["inside a line is left to the library", "a|b", null],
    ["on the last line is left to the library", "a\nb|", null],
  ];
  it.each(cases)("%s", (_name, before, after) => {
    expect(runKey(before, deleteForwardKey)).toBe(after);
  });

  it("at the end of a collapsed pill's header does nothing", () => {
    const view = mount(":::pill [ ] A|\n  b");
    const pill = scanPills(view.state)[0]!;
    view.dispatch({ effects: foldEffect.of({ from: pill.headerTo, to: view.state.doc.length }) });
    expect(deleteForwardKey(view)).toBe(true);
    expect(view.state.doc.toString()).toBe(":::pill [ ] A\n  b");
  });
});
