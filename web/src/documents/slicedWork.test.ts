import { describe, expect, it } from "vitest";
import { sliceBudgetMs, sortInSlices, type SliceClock } from "./slicedWork";

interface Item {
  key: number;
  at: number;
}

// Keys with many ties, so that an unstable merge would show.
function items(count: number): Item[] {
  let seed = 7;
  return Array.from({ length: count }, (_, at) => {
    seed = (seed * 48271) % 2147483647;
    return { key: seed % 97, at };
  });
}

const byKey = (a: Item, b: Item): number => a.key - b.key;

/** A clock on which every comparison takes `costMs`; it records how long each slice ran. */
function costlyClock(costMs: number): { clock: SliceClock; compare: typeof byKey; slices: number[] } {
  let time = 0;
  let sliceStart = 0;
  const slices: number[] = [];
  return {
    clock: {
      now: () => time,
      pause: async () => {
        slices.push(time - sliceStart);
        sliceStart = time;
      },
    },
    compare: (a, b) => {
      time += costMs;
      return byKey(a, b);
    },
    slices,
  };
}

describe("sortInSlices", () => {
  it.each([0, 1, 512, 513, 1500, 20000])("orders %d items as the engine's stable sort does", async (count) => {
    const given = items(count);
    const copy = [...given];
    expect(await sortInSlices(given, byKey)).toEqual([...given].sort(byKey));
    expect(given).toEqual(copy);
  });

  it("gives the page back whenever a slice has used its time, and never holds it for long", async () => {
    const { clock, compare, slices } = costlyClock(0.001);
    const given = items(50000);
    expect(await sortInSlices(given, compare, clock)).toEqual([...given].sort(byKey));
    // About 800,000 comparisons: 0.8 s of work in slices of about the budget.
    expect(slices.length).toBeGreaterThan(50);
    expect(Math.max(...slices)).toBeLessThan(2 * sliceBudgetMs);
  });

  it("sorts a short list at once, without giving the page back", async () => {
    const { clock, compare, slices } = costlyClock(1);
    await sortInSlices(items(512), compare, clock);
    expect(slices).toEqual([]);
  });
});
