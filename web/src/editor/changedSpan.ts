import type { ChangeSet } from "@codemirror/state";

/**
 * The one stretch that holds every change of a change set: where it starts and ends in the
 * old document (`fromA`, `toA`) and where it ends in the new one (`toB`); null when nothing changed.
 */
export function changedSpan(changes: ChangeSet): { fromA: number; toA: number; toB: number } | null {
  let fromA = -1;
  let toA = 0;
  let toB = 0;
  changes.iterChangedRanges((changeFromA, changeToA, _fromB, changeToB) => {
    if (fromA < 0) fromA = changeFromA;
    toA = changeToA;
    toB = changeToB;
  });
  return fromA < 0 ? null : { fromA, toA, toB };
}
