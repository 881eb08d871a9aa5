// Files and folders dragged from outside onto the sidebar, copied into a folder of notes.
import { emitFileEvent } from "./changeBus";
import type { ShellFileSystem } from "./fileSystemPort";
import { uniqueName } from "./noteFiles";
import { isNoteFileName, joinPath } from "./notePaths";

/** A dropped file: its name and bytes. */
export interface DroppedFile {
  name: string;
  arrayBuffer(): Promise<ArrayBuffer>;
}

/** What the web view's file-system entries of a drop offer. */
export interface DroppedEntry {
  name: string;
  isFile: boolean;
  isDirectory: boolean;
  file?(success: (file: DroppedFile) => void, failure?: (error: unknown) => void): void;
  createReader?(): {
    readEntries(success: (entries: DroppedEntry[]) => void, failure?: (error: unknown) => void): void;
  };
}

/** One item of a drop; the web view gives its file-system entry when it has one. */
export interface DroppedItem {
  webkitGetAsEntry?(): DroppedEntry | null;
}

/** What an import did: notes written, non-notes passed over, entries made directly in the folder. */
export interface ImportResult {
  copied: number;
  skipped: number;
  paths: string[];
}

const folderDepthLimit = 10;

// A dropped name comes from another system: control characters and separators are taken out.
function cleanName(name: string, fallback: string): string {
  return name.replace(/[\u0000-\u001f\\/]/g, "").trim() || fallback;
}

function fileOf(entry: DroppedEntry): Promise<DroppedFile> {
  return new Promise((resolve, reject) => entry.file!(resolve, reject));
}

function readBatch(reader: ReturnType<NonNullable<DroppedEntry["createReader"]>>): Promise<DroppedEntry[]> {
  return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
}

class Importer {
  readonly result: ImportResult = { copied: 0, skipped: 0, paths: [] };
  constructor(
    private readonly fs: ShellFileSystem,
    private readonly dir: string,
  ) {}

  async copyFile(folder: string, file: DroppedFile): Promise<void> {
    if (!isNoteFileName(file.name)) {
      this.result.skipped++;
      return;
    }
    const name = cleanName(file.name, "nota.md");
    const dot = name.lastIndexOf(".");
    const [base, ext] = dot >= 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ""];
    const path = joinPath(folder, await uniqueName(this.fs, folder, base, ext));
    await this.fs.writeFile(path, new Uint8Array(await file.arrayBuffer()), { createNew: true });
    emitFileEvent({ kind: "changed", path });
    this.result.copied++;
    if (folder === this.dir) this.result.paths.push(path);
  }

  async walk(entry: DroppedEntry, folder: string, depth: number): Promise<void> {
    if (entry.name.startsWith(".")) return;
    if (entry.isFile && entry.file) {
      await this.copyFile(folder, await fileOf(entry));
      return;
    }
    if (!entry.isDirectory || !entry.createReader || depth >= folderDepthLimit) return;
    const path = joinPath(folder, await uniqueName(this.fs, folder, cleanName(entry.name, "Carpeta")));
    await this.fs.mkdir(path);
    if (folder === this.dir) this.result.paths.push(path);
    emitFileEvent({ kind: "changed", path });
    const reader = entry.createReader();
    for (let batch = await readBatch(reader); batch.length > 0; batch = await readBatch(reader)) {
      for (const child of batch) await this.walk(child, path, depth + 1);
    }
  }
}

/**
 * Copies a drop into `dir`: folders with everything in them down to ten levels, note files under
 * free names; other files are counted as skipped. A failure is thrown at once; what was copied stays.
 */
export async function importDroppedItems(
  fs: ShellFileSystem,
  dir: string,
  items: readonly DroppedItem[],
  files: readonly DroppedFile[],
): Promise<ImportResult> {
  const importer = new Importer(fs, dir);
  const entries = items.map((item) => item.webkitGetAsEntry?.() ?? null).filter((entry) => entry !== null);
  if (entries.length > 0) {
    for (const entry of entries) await importer.walk(entry, dir, 0);
  } else {
    for (const file of files) {
      if (!file.name.startsWith(".")) await importer.copyFile(dir, file);
    }
  }
  return importer.result;
}
