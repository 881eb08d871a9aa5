// Note text on disk: UTF-8 without byte-order mark and without NUL, written whole.
import { emitFileEvent } from "./changeBus";
import type { ShellFileSystem } from "./fileSystemPort";
import { baseName } from "./notePaths";

/** The file is not text this program reads (invalid UTF-8, or a NUL). */
export class NotTextFileError extends Error {
  readonly path: string;
  constructor(path: string) {
    super(`«${baseName(path)}» no está en un formato de texto que Corvela Tessaro lea`);
    this.name = "NotTextFileError";
    this.path = path;
  }
}

/** Decodes UTF-8 that fails on any invalid sequence, dropping a leading byte-order mark. */
function decodeStrictUtf8(bytes: Uint8Array): string {
  return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
}

/**
 * Reads a note. The shell's text read turns invalid bytes into U+FFFD, so a text that holds one
 * is read again as bytes and decoded strictly: a note that really contains U+FFFD still opens.
 */
export async function readNoteText(fs: ShellFileSystem, path: string): Promise<string> {
  const text = await fs.readTextFile(path);
  if (text.includes("\0")) throw new NotTextFileError(path);
  if (!text.includes("\uFFFD")) return text;
  const bytes = await fs.readFile(path);
  let strict: string;
  try {
    strict = decodeStrictUtf8(bytes);
  } catch {
    throw new NotTextFileError(path);
  }
  if (strict.includes("\0")) throw new NotTextFileError(path);
  return strict;
}

/**
 * Replaces the note file with the text (UTF-8, no byte-order mark), creating it when missing, and
 * announces it unless told not to. The shell writes the new text beside the file and renames it
 * over, so a failed write leaves the old text whole; notes are never written piece by piece.
 */
export async function writeNoteText(fs: ShellFileSystem, path: string, text: string, announce = true): Promise<void> {
  await fs.writeTextFile(path, text);
  if (announce) emitFileEvent({ kind: "changed", path });
}
