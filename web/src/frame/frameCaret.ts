// When the native side stops the carets' blink, a text field's caret stays where its blink was,
// and may stay hidden. Focusing the field again shows it: the engine draws a caret that has just
// been focused, and keeps it so until the next key. The note editor draws its own caret and is
// left alone.

const focusEvents = ["blur", "focus", "focusin", "focusout"] as const;

// The fields with a caret. An e-mail field has one too, though it offers no selection to read.
const caretInputTypes = new Set(["text", "search", "email", "password", "url", "tel", "number"]);

const typedField = (element: Element | null): element is HTMLInputElement | HTMLTextAreaElement =>
  element instanceof HTMLTextAreaElement || (element instanceof HTMLInputElement && caretInputTypes.has(element.type));

/**
 * Focuses the focused text field of `doc` again, with its selection, where nothing of the page
 * hears it: the focus events are stopped before the first listener, as nothing changed.
 */
export function showFieldCaret(doc: Document = document): void {
  const field = doc.activeElement;
  if (!typedField(field)) return;
  const view = doc.defaultView;
  if (!view) return;
  // A field without a selection to read keeps its own: the engine puts it back when a script focuses it.
  const { selectionStart, selectionEnd, selectionDirection } = field;
  const silence = (event: Event): void => event.stopImmediatePropagation();
  for (const type of focusEvents) view.addEventListener(type, silence, true);
  try {
    field.blur();
    field.focus({ preventScroll: true });
    if (selectionStart !== null && selectionEnd !== null)
      field.setSelectionRange(selectionStart, selectionEnd, selectionDirection ?? undefined);
  } finally {
    for (const type of focusEvents) view.removeEventListener(type, silence, true);
  }
}
