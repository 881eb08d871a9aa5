// Folds: of headings' sections, of pills and of long wrapped lines, with their gutter markers.
export { wrapFolds } from "./wrapFolds";
export { noteFoldGutter } from "./noteFoldGutter";
export { headingSectionFold } from "./headingSectionFold";
export { headingGutter } from "./headingGutter";
export { pillHeaderGutter } from "./pillHeaderGutter";
export { pillWrapGutter } from "./pillWrapGutter";
export { pillHeaderClick } from "./pillHeaderClick";
