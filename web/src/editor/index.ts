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
export { RadialMenu, type RadialMenuProps } from "./RadialMenu";
export { QuickActionMenu, type QuickActionMenuProps } from "./QuickActionMenu";
export { QuickActionIcon } from "./QuickActionIcon";
export type { ActionMenuItem, RadialMenuItem } from "./actionMenuItem";
export { requestClipboard, isClipboardCommand } from "./clipboardMenu";
export { clipboardHandlers, copyWithLevels, pasteIntoPill, indentClipboardFormat } from "./clipboardHandlers";
export { noteImages, lineHoldsImage } from "./noteImages";
export { pasteImage } from "./pasteImage";
export { mediaTypeOfName, isImageFile } from "./imageMediaTypes";
export { isImageClipboardText } from "./imageClipboardText";
export { sniffImageExtension, prepareImageBytes, type PreparedImage } from "./imageBytes";
export { writePastedImage, readImageBlob } from "./imageFiles";
export { imageMarkup, type ImageReference } from "./imageMarkup";
export { fileLinks, fileLinkDecorationsIn } from "./fileLinks";
export { openLinkEditor } from "./linkEditorDialog";
export { noteCompletions } from "./noteCompletions";
export { loadMentionUsers, mentionCompletions, type MentionUser, type MentionRowReader, type MentionSource } from "./mentionCompletions";
export { slashCompletions, typedSlashCommand, slashCommands, type SlashCommandId } from "./slashCompletions";
export { SlashModal, type SlashModalProps } from "./SlashModal";
export { includesIgnoringAccents } from "./includesIgnoringAccents";
export { wrapFolds, type WrapFoldConfig } from "./wrapFolds";
export { lineHeightEstimates, LineHeightEstimator, type LineHeightConfig } from "./lineHeightEstimates";
export { LineHeightEstimate, setEstimates, setRefreshMarkers } from "./lineHeightEstimateFields";
