import { describe, expect, it } from "vitest";
import { formatDuration, formatStamp, isWebAddress, shortenText } from "./collectionFormat";

describe("isWebAddress", () => {
  it.each([
    ["https://ejemplo.org", true],
    ["HTTPS://EJEMPLO.ORG", true],
    ["Http://ejemplo.org", true],
    ["ftp://ejemplo.org", false],
    ["ejemplo.org", false],
    ["javascript:alert(1)", false],
    [" https://ejemplo.org", false],
    ["", false],
  ])("%j is a web address: %s", (url, expected) => {
    expect(isWebAddress(url)).toBe(expected);
  });
});

describe("shortenText", () => {
  it("keeps a text of 60 characters and cuts a longer one to 60 and an ellipsis", () => {
    const sixty = "a".repeat(60);
    expect(shortenText(sixty)).toBe(sixty);
    expect(shortenText(`${sixty}b`)).toBe(`${sixty}…`);
  });

  it("counts characters, not UTF-16 halves", () => {
    const emoji = "😀".repeat(61);
    expect(shortenText(emoji)).toBe(`${"😀".repeat(60)}…`);
  });
});

describe("formatDuration", () => {
  it.each([
    [0, "0:00"],
    [999, "0:00"],
    [5_000, "0:05"],
    [59_999, "0:59"],
    [65_400, "1:05"],
    [600_000, "10:00"],
  ])("writes %i ms as %j", (ms, text) => {
    expect(formatDuration(ms)).toBe(text);
  });
});

describe("formatStamp", () => {
  it.each([null, undefined, "", "no es fecha"])("writes nothing for %j", (value) => {
    expect(formatStamp(value)).toBe("");
  });

  it("writes the local date with a short month, then the hour and minute", () => {
    const morning = new Date(2024, 2, 5, 9, 7).toISOString();
    // The locale puts narrow spaces in "a. m."; the words are what the person reads.
    expect(formatStamp(morning).replace(/\s/g, " ")).toBe("05 mar 2024 · 09:07 a. m.");
  });
});
