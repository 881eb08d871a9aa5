import { describe, expect, it } from "vitest";
import {
  clampTone,
  skinOfTone,
  thumbBorder,
  toneAfterKey,
  toneAtPointer,
  toneReadout,
  toneValueText,
} from "./toneScale";

describe("toneAtPointer", () => {
  it.each([
    [100, 100, 200, 0],
    [200, 100, 200, 50],
    [300, 100, 200, 100],
    [101, 100, 200, 1],
    [100.9, 100, 200, 0],
    [50, 100, 200, 0],
    [400, 100, 200, 100],
    [150, 100, 0, 0],
  ])("x %d on a scale from %d, %d wide, is %d", (x, left, width, expected) => {
    expect(toneAtPointer(x, left, width)).toBe(expected);
  });
});

describe("toneAfterKey", () => {
  it.each([
    ["ArrowLeft", 30, 28],
    ["ArrowDown", 30, 28],
    ["ArrowRight", 30, 32],
    ["ArrowUp", 30, 32],
    ["ArrowRight", 99, 101],
    ["ArrowLeft", 1, -1],
    ["Home", 30, 0],
    ["End", 30, 100],
    ["PageUp", 30, null],
    ["a", 30, null],
  ])("%s from %d gives %j", (key, tone, expected) => {
    expect(toneAfterKey(key, tone)).toBe(expected);
  });

  it("leaves the bounds to the clamp", () => {
    expect(clampTone(toneAfterKey("ArrowRight", 99)!)).toBe(100);
    expect(clampTone(toneAfterKey("ArrowLeft", 1)!)).toBe(0);
    expect(clampTone(49.5)).toBe(50);
  });
});

describe("tone texts", () => {
  it.each([
    [0, "Oscuro · 0", "Oscuro, 0", "Corvela", "#f4f4f6"],
    [50, "Oscuro · 50", "Oscuro, 50", null, "#f4f4f6"],
    [51, "Claro · 51", "Claro, 51", null, "#17171a"],
    [100, "Claro · 100", "Claro, 100", "Corvela claro", "#17171a"],
  ])("tone %d reads %s, %s, skin %j, thumb border %s", (tone, readout, valueText, skin, border) => {
    expect([toneReadout(tone), toneValueText(tone), skinOfTone(tone), thumbBorder(tone)]).toEqual([
      readout,
      valueText,
      skin,
      border,
    ]);
  });
});
