// The editing rules: the editor's keymap (Enter, Backspace, Delete, Tab, Alt-arrows), the input handlers that
// turn typed marks into structure, and the commands the rest of the page gives the editor (new task, new
// pill, inserted text).
export { editorKeymap } from "./editorKeymap";
export { enterKey } from "./enterKey";
export { shiftIndent } from "./shiftIndent";
export { joinedLineField } from "./joinedLine";
export { emptiedPillItemField } from "./emptiedPillItem";
export { headingHashInput } from "./headingHashInput";
export { hiddenPrefixTyping } from "./hiddenPrefixTyping";
export { taskBracketInput } from "./taskBracketInput";
export { insertCheckbox } from "./insertCheckbox";
export { insertPill } from "./insertPill";
export { insertText } from "./insertText";
export { selectionRestorer } from "./selectionRestorer";
