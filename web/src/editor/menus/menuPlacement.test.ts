import { describe, expect, it } from "vitest";
import {
  quickHelpPosition,
  quickMenuPlacement,
  radialMenuPosition,
  radialPoint,
  radialSectorPath,
  radialSectors,
} from "./menuPlacement";

describe("the radial menu's place", () => {
  // [pointer, window, top left corner]
  const cases: [[number, number], [number, number], { left: number; top: number }][] = [
    [[600, 400], [1200, 800], { left: 460, top: 260 }],
    [[1195, 795], [1200, 800], { left: 912, top: 512 }],
    [[3, 4], [1200, 800], { left: 8, top: 8 }],
    [[100, 100], [200, 200], { left: 8, top: 8 }],
  ];
  it.each(cases)("for a pointer at %j in a window of %j", ([x, y], [width, height], corner) => {
    expect(radialMenuPosition(x, y, width, height)).toEqual(corner);
  });
});

describe("the radial menu's sectors", () => {
  it("split the circle clockwise from the top, 3 degrees apart", () => {
    const sectors = radialSectors(4);
    expect(sectors.map((s) => [s.start, s.end, s.end - s.start])).toEqual([
      [1.5, 88.5, 87],
      [91.5, 178.5, 87],
      [181.5, 268.5, 87],
      [271.5, 358.5, 87],
    ]);
  });

  it("put angle 0 at the top and 90 at the right of the centre", () => {
    const top = radialPoint(130, 0);
    const right = radialPoint(91, 90);
    expect([Math.round(top.x), Math.round(top.y), Math.round(right.x), Math.round(right.y)]).toEqual([
      140, 10, 231, 140,
    ]);
  });

  it("draw an annulus, with the large-arc flag only for a sector over 180 degrees", () => {
    const [quarter] = radialSectors(4);
    expect(radialSectorPath(quarter!)).toMatch(
      /^M [\d.]+ [\d.]+ A 130 130 0 0 1 [\d.]+ [\d.]+ L [\d.]+ [\d.]+ A 52 52 0 0 0 [\d.]+ [\d.]+ Z$/,
    );
    const [whole] = radialSectors(1);
    expect(radialSectorPath(whole!)).toContain("A 130 130 0 1 1");
    expect(radialSectorPath(whole!)).toContain("A 52 52 0 1 0");
  });
});

describe("the quick menu's place", () => {
  it("keeps the anchor 76 pixels below the top and 128 above the bottom", () => {
    expect(quickMenuPlacement(600, 10, 1200, 800)).toEqual({ left: 600, top: 76, shift: 0 });
    expect(quickMenuPlacement(600, 790, 1200, 800)).toEqual({ left: 600, top: 672, shift: 0 });
  });

  it("shifts the rows into the window near its sides, the anchor staying at the pointer", () => {
    expect(quickMenuPlacement(1150, 400, 1200, 800)).toEqual({ left: 1150, top: 400, shift: -210 });
    expect(quickMenuPlacement(30, 400, 1200, 800)).toEqual({ left: 30, top: 400, shift: 230 });
  });

  it("takes the middle of both limits in a window too small for them", () => {
    expect(quickMenuPlacement(100, 50, 400, 150)).toEqual({ left: 100, top: 49, shift: 100 });
  });
});

describe("the quick menu's help", () => {
  const item = (left: number, top: number) => ({ left, width: 42, top, bottom: top + 42 });
  // [item, row, anchor top, window, position]
  const cases: [
    string,
    ReturnType<typeof item>,
    "top" | "bottom",
    number,
    [number, number],
    { left: number; y: number; above: boolean },
  ][] = [
    ["above a top item with room", item(500, 300), "top", 400, [1200, 800], { left: 521, y: 292, above: true }],
    [
      "below the menu for a top item near the window's top",
      item(500, 40),
      "top",
      76,
      [1200, 800],
      { left: 521, y: 152, above: false },
    ],
    ["below a bottom item with room", item(500, 478), "bottom", 400, [1200, 800], { left: 521, y: 528, above: false }],
    [
      "above the menu for a bottom item near the window's bottom",
      item(500, 740),
      "bottom",
      672,
      [1200, 800],
      { left: 521, y: 596, above: true },
    ],
    ["kept inside the window's sides", item(1180, 300), "top", 400, [1200, 800], { left: 1047, y: 292, above: true }],
    ["kept inside a narrow window", item(0, 300), "top", 400, [200, 800], { left: 100, y: 292, above: true }],
  ];
  it.each(cases)("%s", (_name, box, row, anchor, [width, height], position) => {
    expect(quickHelpPosition(box, row, anchor, width, height)).toEqual(position);
  });
});
