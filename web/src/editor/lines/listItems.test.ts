import { describe, expect, it } from "vitest";
import { listItemAt, taskAt, textStart } from "./listItems";
import { languageState } from "../testing/editorFixture";

describe("tasks and list items", () => {
  // [line, kind, next] — null kind: no list item
  const items: [string, string | null, string?][] = [
    ["- pan", "bullet", "- "],
    ["-pan", "bullet", "- "],
    ["-ñandú", "bullet", "- "],
    ["*pan", null],
    ["-1", null],
    ["-", "bullet", "- "],
    ["+ ", "bullet", "+ "],
    ["---", null],
    ["- - -", null],
    ["* * *", null],
    ["_ _ _", null],
    ["  -  -  -  ", null],
    ["- * -", "bullet", "- "],
    ["* - -", "bullet", "* "],
    ["- - - x", "bullet", "- "],
    ["  - [x] hecho", "task", "  - [ ] "],
    ["+ [ ] algo", "task", "+ [ ] "],
    ["- [ ]", "task", "- [ ] "],
    ["-[ ] pegado", null],
    ["3. tres", "ordered", "4. "],
    ["  9) nueve", "ordered", "  10) "],
    ["1.x", null],
    ["texto", null],
  ];
  it.each(items)("%j", (text, kind, next) => {
    const state = languageState(text);
    const item = listItemAt(state, state.doc.line(1));
    expect(item?.kind ?? null).toBe(kind);
    if (item) expect(item.next).toBe(next);
  });

  it("takes a task marker apart", () => {
    const state = languageState("  * [X]  hecho");
    expect(taskAt(state, state.doc.line(1))).toEqual({
      indent: "  ",
      from: 2,
      to: 9,
      markerFrom: 4,
      checked: true,
      bullet: "*",
    });
  });

  it("sees no task or item in fenced code", () => {
    const state = languageState("```\n- [ ] a\n1. b\n```");
    expect([2, 3].map((n) => listItemAt(state, state.doc.line(n)))).toEqual([null, null]);
  });

  it("finds where each line's visible text starts", () => {
    const text = ":::pill [ ] Título\n  cuerpo\n  - [ ] tarea\n    sangría\n```\n  code\n```\n1. uno";
    const state = languageState(text);
    const starts = [1, 2, 3, 4, 6, 8].map((n) => {
      const line = state.doc.line(n);
      return textStart(state, line) - line.from;
    });
    expect(starts).toEqual([12, 2, 8, 2, 0, 3]);
  });
});
