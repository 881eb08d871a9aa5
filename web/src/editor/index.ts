// The note editor and the pieces other parts of the page build on.
export { NoteEditor, type NoteEditorProps } from "./NoteEditor";
export { layoutOnly, isLayoutOnly } from "./layoutOnly";
export { foldStarts, setFoldStarts, foldStartsChanged, toggleWrapFold } from "./foldStarts";
export { renumberOrderedList, parseOrderedMarker, type OrderedMarker, type RenumberOptions } from "./orderedList";
export { noteMarkdownLanguage, noteHighlightStyle } from "./noteMarkdownLanguage";
export { pillField, scanPills, pillAt, isPillCollapsed, pillStats, type PillBlock, type PillStats } from "./pills";
export { togglePillFold } from "./togglePillFold";
export { taskAt, listItemAt, inFencedCode, inCodeBlock, textStart, type TaskMarker, type ListItem } from "./listItems";
export { visualColumns } from "./visualColumns";
export { buildOutlineDecorations, outlineDecorations } from "./outlineDecorations";
export {
  indentLevelsField,
  setLineLevel,
  replaceLevels,
  naturalLevels,
  effectiveLevels,
  inheritedLevels,
  modelHeadings,
  headingLevelAt,
  maxIndentLevel,
} from "./indentLevels";
export { normalizeIndentLevels } from "./normalizeIndentLevels";
export { levelHistoryEffects, restoreSelectionMark, selectionToRestore } from "./levelHistory";
export { editorKeymap } from "./editorKeymap";
export { enterKey } from "./enterKey";
export { backspaceKey } from "./backspaceKey";
export { deleteForwardKey } from "./deleteForwardKey";
export { shiftIndent } from "./shiftIndent";
export { moveOrCopyLines, type LineMoveMode } from "./moveOrCopyLines";
export { pillEnter } from "./pillEnter";
export { pillBackspace } from "./pillBackspace";
export { unwrapPill } from "./unwrapPill";
export { joinTaskLine, joinedLineField, type JoinedLine } from "./joinedLine";
export { editorTheme } from "./editorTheme";
export { historyCompartment } from "./historyCompartment";
export { relinkHistory } from "./relinkHistory";
export { setImageNotePath, imageNotePathField } from "./imageNotePath";
export { storeSync } from "./storeSync";
export { appearanceRemeasure } from "./appearanceRemeasure";
