// The documents of a window as plain records, and the pure rules over them.
import { baseName, stripNoteExtension } from "./notePaths";

/** The explicit outline level (0 to 5) of the line that starts at text offset `from`. */
export interface IndentLevel {
  from: number;
  level: number;
}

/** Indent levels remembered for a note file, valid while its text has `fingerprint`. */
export interface IndentLayout {
  fingerprint: string;
  indentLevels: IndentLevel[];
  /** Present, as 3, only for levels of the current indent model. */
  version?: 3;
}

/** One open document. A record that is replaced, never changed in place. */
export interface NoteTab {
  id: string;
  /** The note file; null until the document is first saved. */
  path: string | null;
  /** The file name with its extension, or the title a new document was made with. */
  title: string;
  content: string;
  /** The text differs from what was last written to or read from the file. */
  dirty: boolean;
  /** Fingerprint of the text last known to be in the file; absent when unknown. */
  disk?: string;
  /** For a document without path: the folder it is to be saved in. */
  folder?: string;
  /** The last save of this document failed. Never kept in the snapshot. */
  failed?: boolean;
  indentLevels?: IndentLevel[];
  indentModelVersion?: 2 | 3;
}

/** The title of a new document. */
export const untitledTitle = "Sin título";

let lastFingerprinted = { text: "", fingerprint: "0:811c9dc5" };

/**
 * The text's length in UTF-16 code units, ":", and the 32-bit FNV-1a hash of those code units
 * (each whole unit XORed in) in lower-case hexadecimal.
 */
export function contentFingerprint(text: string): string {
  // Opening a note takes the fingerprint of its text twice in a row (the disk's, then the
  // levels' layout): the last one is kept. Comparing with it is a pointer check for the same
  // string, and a native comparison at worst, far cheaper than the hash over a long text.
  if (text === lastFingerprinted.text) return lastFingerprinted.fingerprint;
  // The hash stays a 32-bit integer through the loop (no unsigned step, which makes a double of
  // every value above 2^31); the unsigned form is taken once, at the end.
  let hash = 0x811c9dc5 | 0;
  for (let i = 0; i < text.length; i++) hash = Math.imul(hash ^ text.charCodeAt(i), 0x01000193);
  const fingerprint = `${text.length}:${(hash >>> 0).toString(16)}`;
  lastFingerprinted = { text, fingerprint };
  return fingerprint;
}

/** The layout of `levels` over `text`, of the current model when the document is. */
export function indentLayoutOf(tab: NoteTab, text: string, levels: IndentLevel[]): IndentLayout {
  const layout: IndentLayout = { fingerprint: contentFingerprint(text), indentLevels: levels };
  if (tab.indentModelVersion === 3) layout.version = 3;
  return layout;
}

/** A new document id: a random UUID when the platform makes one. */
export function newTabId(): string {
  try {
    const id = globalThis.crypto?.randomUUID?.();
    if (id) return id;
  } catch {
    // No secure context or no crypto: fall back below.
  }
  return `t_${Date.now().toString(36)}_${Math.floor(Math.random() * 1_000_000).toString(36)}`;
}

/** How messages name a document: its title without note extension, "Sin título" when empty. */
export function displayTitle(tab: Pick<NoteTab, "title">): string {
  return stripNoteExtension(tab.title) || untitledTitle;
}

/** The file-name stem of a new note made from a title. */
export function sanitizeNoteName(title: string): string {
  const stem = stripNoteExtension(title)
    .replace(/[\\/:*?"<>|\u0000-\u001f]/g, "-")
    .replace(/^[.\s]+/, "")
    .trim();
  return stem || untitledTitle;
}

/** Whether the document holds text that is not in its file. */
export function hasUnsavedContent(tab: NoteTab): boolean {
  return tab.dirty || (tab.path === null && tab.content !== "");
}

/** The documents to keep: the one with `activeId` and every one with unsaved content, in order. */
export function keptTabs(tabs: readonly NoteTab[], activeId: string | null): NoteTab[] {
  return tabs.filter((tab) => tab.id === activeId || hasUnsavedContent(tab));
}

/** A new empty document of the current indent model. */
export function emptyTab(): NoteTab {
  return { id: newTabId(), path: null, title: untitledTitle, content: "", dirty: false, indentModelVersion: 3 };
}

/** Levels carried through a rewrite of the text. */
export function mapIndentLevels(
  levels: readonly IndentLevel[] | undefined,
  map: (offset: number) => number,
): IndentLevel[] {
  return (levels ?? []).map((entry) => ({ from: map(entry.from), level: entry.level }));
}

/** A move or delete refused because another window holds the entry or a note inside it. */
export class HeldElsewhereError extends Error {
  constructor(heldPath: string, action: "move" | "delete") {
    const name = stripNoteExtension(baseName(heldPath));
    const verb = action === "move" ? "movió" : "borró";
    super(
      `«${name || untitledTitle}» está abierta en otra ventana de Corvela Tessaro, así que no se ${verb} nada. ` +
        "Abrí otra nota en esa ventana o cerrala, y volvé a intentarlo.",
    );
    this.name = "HeldElsewhereError";
  }
}
