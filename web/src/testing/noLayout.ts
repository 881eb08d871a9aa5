// For tests: jsdom lays nothing out and has no boxes for text ranges, which the note editor
// measures once it is mounted inside the frame.
if (typeof Range !== "undefined" && !Range.prototype.getClientRects) {
  Range.prototype.getClientRects = () => Object.assign([], { item: () => null });
  Range.prototype.getBoundingClientRect = () => new DOMRect();
}
