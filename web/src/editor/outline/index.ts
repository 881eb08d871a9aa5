// The outline as it is drawn: levels, pill frames and controls, task checkboxes, selected text.
export { buildOutlineDecorations, outlineDecorations } from "./outlineDecorations";
export { selectionMarks } from "./selectionMarks";
