// Copying a text to the system clipboard for the frame's actions: the asynchronous clipboard,
// and the document's copy command from a hidden text area where that one refuses.

/** What a copy reaches: the asynchronous clipboard, when the page has one, and the document. */
export interface ClipboardTarget {
  clipboard?: Pick<Clipboard, "writeText">;
  document: Document;
}

/** The page's own clipboard and document. */
export function pageClipboardTarget(): ClipboardTarget {
  return { clipboard: typeof navigator === "undefined" ? undefined : navigator.clipboard, document };
}

/** Copies through a selected text area; the area goes again whatever happens. */
function copyThroughTextArea(text: string, doc: Document): boolean {
  const area = doc.createElement("textarea");
  area.value = text;
  area.setAttribute("readonly", "");
  // Out of sight, and not scrolled to.
  area.style.position = "fixed";
  area.style.top = "0";
  area.style.left = "-9999px";
  doc.body.append(area);
  try {
    area.select();
    return doc.execCommand("copy");
  } catch {
    return false;
  } finally {
    area.remove();
  }
}

/**
 * Writes `text` to the clipboard as plain text; true when it got there. A copy command that
 * answers false copied nothing and counts as a failure, as one that throws does.
 */
export async function copyText(text: string, target: ClipboardTarget): Promise<boolean> {
  if (target.clipboard) {
    try {
      await target.clipboard.writeText(text);
      return true;
    } catch {
      // Refused (no permission, no focus): the copy command may still work.
    }
  }
  return copyThroughTextArea(text, target.document);
}
