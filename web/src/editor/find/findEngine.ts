// Literal, case-insensitive find over the note shown in the editor. Text that the editor draws as
// controls (a pill header's ":::pill [ ]" prefix, a task's "- [ ] " marker) is never matched, and
// a taken match is revealed: every fold over it opens in the same transaction that selects it.
import { EditorSelection, type EditorState, type StateEffect } from "@codemirror/state";
import { foldedRanges, unfoldEffect } from "@codemirror/language";
import { EditorView } from "@codemirror/view";
import type { FindAction, FindResult } from "../../events/pageEvents";
import { scanPills, taskAt } from "../lines";
import { hasSearchHighlights, setSearchHighlights } from "./searchHighlight";

/** A match of the query: offsets in the text, never empty. */
export interface FindMatch {
  from: number;
  to: number;
}

const patternCharacters = /[.*+?^${}()|[\]\\]/g;

/** The text ranges hidden behind controls, sorted and disjoint (each lies on its own line). */
function hiddenRanges(state: EditorState): FindMatch[] {
  const hidden: FindMatch[] = [];
  const pills = scanPills(state);
  let next = 0;
  for (let n = 1; n <= state.doc.lines; n++) {
    const line = state.doc.line(n);
    const pill = pills[next];
    if (pill && pill.headerLine === n) {
      hidden.push({ from: pill.markerFrom, to: pill.prefixTo });
      next++;
      continue;
    }
    const task = taskAt(state, line);
    if (task) hidden.push({ from: line.from, to: task.to });
  }
  return hidden;
}

/** The matches of `query` in the state's text, in text order. */
export function findMatches(state: EditorState, query: string): FindMatch[] {
  if (query === "") return [];
  const pattern = new RegExp(query.replace(patternCharacters, "\\$&"), "giu");
  const found = Array.from(state.doc.toString().matchAll(pattern), (m) => ({
    from: m.index,
    to: m.index + m[0].length,
  }));
  if (found.length === 0) return found;
  const hidden = hiddenRanges(state);
  let h = 0;
  return found.filter(({ from, to }) => {
    while (h < hidden.length && hidden[h]!.to <= from) h++;
    return h === hidden.length || hidden[h]!.from >= to;
  });
}

/** Unfold effects for every folded range that overlaps the match. */
function unfoldsOver(state: EditorState, match: FindMatch): StateEffect<unknown>[] {
  const effects: StateEffect<unknown>[] = [];
  foldedRanges(state).between(match.from, match.to, (from, to) => {
    if (from < match.to && to > match.from) effects.push(unfoldEffect.of({ from, to }));
  });
  return effects;
}

/**
 * Runs a find in the view: highlights the matches and, except for "all", selects and reveals
 * one, wrapping around to the first.
 */
export function runFind(view: EditorView, query: string, action: FindAction): FindResult {
  const { state } = view;
  const matches = findMatches(state, query);
  if (matches.length === 0) {
    if (hasSearchHighlights(state)) view.dispatch({ effects: setSearchHighlights.of(null) });
    return { count: 0, index: -1 };
  }
  if (action === "all") {
    view.dispatch({
      effects: [
        setSearchHighlights.of({ ranges: matches, current: -1 }),
        EditorView.scrollIntoView(matches[0]!.from, { y: "center" }),
      ],
    });
    return { count: matches.length, index: -1 };
  }
  const reference = state.selection.main.from;
  let index = matches.findIndex(({ from }) => (action === "find" ? from >= reference : from > reference));
  if (index < 0) index = 0;
  const match = matches[index]!;
  view.dispatch({
    selection: EditorSelection.single(match.from, match.to),
    effects: [
      setSearchHighlights.of({ ranges: matches, current: index }),
      ...unfoldsOver(state, match),
      EditorView.scrollIntoView(match.from, { y: "center" }),
    ],
    userEvent: "select.search",
  });
  return { count: matches.length, index };
}
