// The marks of the last find: every match, and the current one apart. Edits carry the marks along
// with the text; they are searched again only by the next find. The colours are editorTheme's.
import { StateEffect, StateField, type EditorState } from "@codemirror/state";
import { Decoration, EditorView, type DecorationSet } from "@codemirror/view";

/** What a find highlights: the matches in text order and the index of the current one (-1: none). */
export interface SearchHighlights {
  ranges: readonly { from: number; to: number }[];
  current: number;
}

/** Replaces the highlights, or clears them with null. */
export const setSearchHighlights = StateEffect.define<SearchHighlights | null>({
  map: (value, mapping) =>
    value && {
      current: value.current,
      ranges: value.ranges.map(({ from, to }) => ({ from: mapping.mapPos(from, 1), to: mapping.mapPos(to, -1) })),
    },
});

const match = Decoration.mark({ class: "cm-search-match" });
const currentMatch = Decoration.mark({ class: "cm-search-match cm-search-match-current" });

function marksOf({ ranges, current }: SearchHighlights): DecorationSet {
  const marks = [];
  for (const [index, { from, to }] of ranges.entries()) {
    // A match that an edit mapped away before the effect arrived has nothing left to mark.
    if (from < to) marks.push((index === current ? currentMatch : match).range(from, to));
  }
  return Decoration.set(marks, true);
}

/** The highlight decorations of the last find. */
export const searchHighlightField = StateField.define<DecorationSet>({
  create: () => Decoration.none,
  update(value, tr) {
    let next = value.map(tr.changes);
    for (const effect of tr.effects) {
      if (effect.is(setSearchHighlights)) next = effect.value ? marksOf(effect.value) : Decoration.none;
    }
    return next;
  },
  provide: (field) => EditorView.decorations.from(field),
});

/** Whether any match is highlighted. */
export function hasSearchHighlights(state: EditorState): boolean {
  return (state.field(searchHighlightField, false)?.size ?? 0) > 0;
}
