// Measured layout: the heights of lines the editor has not drawn, and the re-measure after an appearance
// change.
export { lineHeightEstimates } from "./lineHeightEstimates";
export { appearanceKey, appearanceRemeasure, remeasureCounter } from "./appearanceRemeasure";
