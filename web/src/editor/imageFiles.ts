// Image files on disk: a pasted image written under the first free name "imagen-N" of the note's
// attachments folder, and the bytes of a drawn image read back as a blob.
import type { NoteFiles } from "../documents/noteFilesPort";
import { attachmentsFolderOf, joinPath } from "../documents/notePaths";
import type { PreparedImage } from "./imageBytes";

// Another writer took the name between the existence test and the write: Linux says EEXIST
// (errno 17), Windows ERROR_ALREADY_EXISTS (183).
const nameTaken = /already exists|file exists|EEXIST|os error (?:17|183)\b/i;

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/**
 * Writes the image into the note's attachments folder as "imagen-N.ext", N the first number
 * from 1 whose name is free; answers the written file's path. The write refuses an existing
 * file, so two pastes never write over each other.
 */
export async function writePastedImage(noteFiles: NoteFiles, notePath: string, image: PreparedImage): Promise<string> {
  const folder = await noteFiles.ensureDirectory(attachmentsFolderOf(notePath));
  const files = noteFiles.fileSystem;
  for (let n = 1; ; n++) {
    const candidate = joinPath(folder, `imagen-${n}.${image.extension}`);
    if (await files.exists(candidate)) continue;
    try {
      await files.writeFile(candidate, image.bytes, { createNew: true });
      return candidate;
    } catch (error) {
      if (!nameTaken.test(messageOf(error))) throw error;
    }
  }
}

/** The bytes of an image file as a blob of the media type. */
export async function readImageBlob(files: NoteFiles, path: string, mediaType: string): Promise<Blob> {
  const bytes = await files.fileSystem.readFile(path);
  return new Blob([bytes.slice().buffer as ArrayBuffer], { type: mediaType });
}
