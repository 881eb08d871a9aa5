import type { ChangeDesc } from "@codemirror/state";

/**
 * The one stretch that holds every change of a change set: where it starts and ends in the
 * old document (`fromA`, `toA`) and in the new one (`fromB`, `toB`); null when nothing changed.
 */
export function changedSpan(changes: ChangeDesc): { fromA: number; toA: number; fromB: number; toB: number } | null {
  let fromA = -1;
  let toA = 0;
  let fromB = 0;
  let toB = 0;
  changes.iterChangedRanges((changeFromA, changeToA, changeFromB, changeToB) => {
    if (fromA < 0) {
      fromA = changeFromA;
      fromB = changeFromB;
    }
    toA = changeToA;
    toB = changeToB;
  });
  return fromA < 0 ? null : { fromA, toA, fromB, toB };
}
