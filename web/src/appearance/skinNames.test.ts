import { describe, expect, it } from "vitest";
import { uniqueSkinName } from "./skinNames";

const names = (...list: string[]): string[] => {
  const taken = new Set<string>();
  return list.map((name) => uniqueSkinName(name, taken));
};

describe("uniqueSkinName", () => {
  it.each([
    [["Plan"], ["Plan"]],
    [
      ["Plan", "Plan", "Plan"],
      ["Plan", "Plan 2", "Plan 3"],
    ],
    [
      ["Plan", "PLAN"],
      ["Plan", "PLAN 2"],
    ],
    [["Nord"], ["Nord (mío)"]],
    // The second takes a number on the name as given, never on top of " (mío)".
    [
      ["Nord", "nord"],
      ["Nord (mío)", "nord 2"],
    ],
    [
      ["Nord (mío)", "Nord"],
      ["Nord (mío)", "Nord 2"],
    ],
    [["Corvela claro"], ["Corvela claro (mío)"]],
  ])("names %j as %j", (given, expected) => {
    expect(names(...given)).toEqual(expected);
  });

  it("adds the lower-case name it answers to the taken set", () => {
    const taken = new Set(["otro"]);
    expect(uniqueSkinName("Mi Skin", taken)).toBe("Mi Skin");
    expect([...taken]).toEqual(["otro", "mi skin"]);
  });

  it("cuts a long name so that name and suffix take 80 characters, without trailing blanks", () => {
    const long = "a".repeat(80);
    const [first, second] = names(long, long);
    expect(first).toBe(long);
    expect(second).toBe(`${"a".repeat(78)} 2`);
    const spaced = `${"b".repeat(77)}   x`;
    expect(names(spaced, spaced)[1]).toBe(`${"b".repeat(77)} 2`);
    const built = `Nord${" ".repeat(76)}`;
    expect(uniqueSkinName(built, new Set())).toBe("Nord (mío)");
  });

  it("counts characters, not code units, when it cuts", () => {
    const emoji = "🎨".repeat(80);
    const [, second] = names(emoji, emoji);
    expect(Array.from(second!)).toHaveLength(80);
    expect(second).toBe(`${"🎨".repeat(78)} 2`);
  });
});
