// What a save does with a document, decided from the document as the save takes it and from what
// its file holds. The save pipeline carries the decision out and says what came of it.
import { baseName } from "./notePaths";
import { contentFingerprint, type NoteTab } from "./noteTabs";

/** What a save does with one document. */
export type SaveAction =
  /** Written already: a silent save of it is announced now, a failure mark cleared. */
  | { kind: "settled"; path: string }
  /** A new document without text that nobody asked to create: nothing is written. */
  | { kind: "nothing" }
  /** The text goes over the note's file, once this window holds the file. */
  | { kind: "overwrite"; path: string }
  /** The text becomes a new note, in the document's folder or else in the notes folder. */
  | { kind: "newNote" };

/** What saving the document with the text `text` does; `create` writes a new document even without text. */
export function decideSave(tab: Pick<NoteTab, "path" | "dirty">, text: string, create: boolean): SaveAction {
  if (tab.path !== null) return tab.dirty ? { kind: "overwrite", path: tab.path } : { kind: "settled", path: tab.path };
  return text === "" && !create ? { kind: "nothing" } : { kind: "newNote" };
}

/**
 * Whether the text found in the file is a version the document never saw, to be kept as a copy
 * before `text` goes over it: a missing file (null) or one holding `text` already is none.
 */
export function isOutsideVersion(fileText: string | null, text: string, disk: string | undefined): fileText is string {
  return fileText !== null && fileText !== text && (disk === undefined || contentFingerprint(fileText) !== disk);
}

/**
 * The record of a document whose text `taken` was written to `path` as `written`: clean unless it
 * was typed into meanwhile. A document without a path loses its intended folder.
 */
export function savedRecord(current: NoteTab, path: string, taken: string, written: string): NoteTab {
  const { folder: _folder, ...rest } = current;
  return {
    ...rest,
    path,
    title: baseName(path),
    disk: contentFingerprint(written),
    failed: false,
    dirty: current.content !== taken,
  };
}
