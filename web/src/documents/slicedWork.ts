// Long loops over big listings (a folder of tens of thousands of notes) give the page back
// between slices of work, so that it keeps drawing frames and taking input meanwhile.

/** How long one slice may hold the page, in ms. */
export const sliceBudgetMs = 8;

/** Where the time comes from and how the page is given back; tests put their own. */
export interface SliceClock {
  now(): number;
  /** Resolves after the page had its turn: timers, input, a frame. */
  pause(): Promise<void>;
}

const pageClock: SliceClock = {
  now: () => performance.now(),
  pause: () => new Promise((resolve) => setTimeout(resolve, 0)),
};

/** Counts the time of the slice under way. */
interface WorkSlices {
  /** Whether the slice has used its time: the caller then awaits `pause`. */
  due(): boolean;
  /** Gives the page back, then starts a new slice. */
  pause(): Promise<void>;
}

/** A slice counter that starts now. */
export function workSlices(clock: SliceClock = pageClock, budgetMs = sliceBudgetMs): WorkSlices {
  let start = clock.now();
  return {
    due: () => clock.now() - start >= budgetMs,
    async pause() {
      await clock.pause();
      start = clock.now();
    },
  };
}

// Runs sorted at once by the engine's own sort; each is short enough for one slice.
const runLength = 512;
// How many elements a merge takes between two looks at the clock.
const mergeStride = 1024;

/**
 * The items sorted by `compare`, stably, as `Array.prototype.sort` would order them. A list of
 * at most 512 items is sorted at once; a longer one by merging sorted runs, with the page given
 * back whenever a slice has used its time. The given array is left as it was.
 */
export async function sortInSlices<T>(
  items: readonly T[],
  compare: (a: T, b: T) => number,
  clock?: SliceClock,
): Promise<T[]> {
  if (items.length <= runLength) return [...items].sort(compare);
  const slices = workSlices(clock);
  let from: T[] = [];
  for (let start = 0; start < items.length; start += runLength) {
    from.push(...items.slice(start, start + runLength).sort(compare));
    if (slices.due()) await slices.pause();
  }
  let to: T[] = new Array<T>(items.length);
  for (let width = runLength; width < items.length; width *= 2) {
    for (let left = 0; left < items.length; left += 2 * width) {
      const middle = Math.min(left + width, items.length);
      const end = Math.min(left + 2 * width, items.length);
      let i = left;
      let j = middle;
      let k = left;
      while (k < end) {
        const stop = Math.min(end, k + mergeStride);
        // On a tie the left run goes first: that keeps the sort stable.
        while (k < stop)
          to[k++] = j >= end || (i < middle && compare(from[i]!, from[j]!) <= 0) ? from[i++]! : from[j++]!;
        if (slices.due()) await slices.pause();
      }
    }
    [from, to] = [to, from];
  }
  return from;
}
