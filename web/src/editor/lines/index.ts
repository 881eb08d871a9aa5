// The note as the editor holds it: the Markdown language, the line pass (pills, fences, model headings), list
// items and tasks, outline levels with their undo, ordered lists, and the small rules every other part of the
// editor builds on.
export { linesOfDoc, noteDoc } from "./noteDoc";
export { changedSpan } from "./changedSpan";
export { headingMarks, linesReadAgain, noteLines, type NoteLineScan, noteLinesOf, type PillBlock } from "./noteLines";
export { longParagraphLength, noteHighlightStyle, noteMarkdownLanguage } from "./noteMarkdownLanguage";
export {
  codeBlocksIn,
  inCodeBlock,
  inFencedCode,
  listItemAt,
  taskAt,
  type TaskMarker,
  textStart,
  withParsedTree,
} from "./listItems";
export { isPillCollapsed, pillAt, pillEnd, pillField, pillStats, type PillStats, scanPills } from "./pills";
export { togglePillFold } from "./togglePillFold";
export {
  clampLevel,
  effectiveLevelAt,
  effectiveLevels,
  explicitLevels,
  headingLevelAt,
  headingsOfText,
  indentLevelsField,
  levelsChangedIn,
  type LevelSet,
  levelSetOf,
  maxIndentLevel,
  replaceLevels,
  setLineLevel,
  walkEffectiveLevels,
} from "./indentLevels";
export { levelHistoryEffects, restoreSelectionMark, selectionToRestoreIn } from "./levelHistory";
export { normalizeIndentLevels } from "./normalizeIndentLevels";
export { renumberAfter } from "./listRenumbering";
export { visualColumns } from "./visualColumns";
export { indentStep } from "./indentStep";
export { ruleEdit } from "./editTransaction";
export { isLayoutOnly, layoutOnly } from "./layoutOnly";
export { touchesFold } from "./touchesFold";
export { movedWithText } from "./viewportMoves";
export { drawnRanges } from "./drawnRanges";
