// Where a binding's state lives: one key per account, institution and notes folder, the folder
// keyed in its canonical spelling, so "/home/ana/Notas/" and "/home/ana/Notas" share one state;
// a state stored earlier under another spelling is adopted. The program keeps each state in a
// file of its own in its application-data folder, where a school's tens of thousands of records
// fit; the web view's local storage, where they did not, is only read for what it still holds.
import type { ShellFileSystem } from "../../documents/fileSystemPort";
import { joinPath } from "../../documents/notePaths";
import { appDataDir } from "../../shell/paths";
import { sha256Hex } from "./diskAdapter";
import { isNotFoundError } from "./diskRules";
import { canonicalNotesRoot } from "./mirrorPaths";
import { parseMirrorState, serializeMirrorState, type MirrorState } from "./mirrorState";

/** The account and notes folder a mirror is bound to. */
export interface MirrorContext {
  accountId: string;
  institutionId: string;
  /** The notes folder path exactly as the editor store holds it. */
  root: string;
}

type StoredText = string | null | undefined;

/** Reads and writes stored texts: files in the program, or any store answering at once. */
export interface MirrorPersistence {
  /** The stored text, or nothing. */
  load(key: string): StoredText | Promise<StoredText>;
  /** Throws, or rejects, when the text cannot be kept (storage full or out of reach). */
  save(key: string, text: string): void | Promise<void>;
  /** Every stored key; lets a state kept under another spelling of the folder be found. */
  keys?(): string[];
  /** Forgets a stored text. */
  remove?(key: string): void;
}

/** A persistence that answers at once, as local storage does. */
export interface ImmediatePersistence extends MirrorPersistence {
  load(key: string): StoredText;
  save(key: string, text: string): void;
}

// Goes on with a value now, or once it is there.
function then<T, U>(value: T | Promise<T>, next: (value: T) => U | Promise<U>): U | Promise<U> {
  return value instanceof Promise ? value.then(next) : next(value);
}

/** The prefix of every state key; hyphenated, so settings backups leave it out. */
const mirrorStatePrefix = "corvela-editor-mirror:v1:";

function keyOf(accountId: string, institutionId: string, root: string): string {
  return mirrorStatePrefix + JSON.stringify([accountId, institutionId, root]);
}

/** The storage key of a binding's state. */
export function mirrorStateKey(context: MirrorContext): string {
  return keyOf(context.accountId, context.institutionId, canonicalNotesRoot(context.root));
}

function sameBinding(key: string, context: MirrorContext, canonical: string): boolean {
  if (!key.startsWith(mirrorStatePrefix)) return false;
  try {
    const parts: unknown = JSON.parse(key.slice(mirrorStatePrefix.length));
    return (
      Array.isArray(parts) &&
      parts.length === 3 &&
      parts[0] === context.accountId &&
      parts[1] === context.institutionId &&
      typeof parts[2] === "string" &&
      canonicalNotesRoot(parts[2]) === canonical
    );
  } catch {
    return false;
  }
}

/**
 * The stored text of a binding: under its own key, else under the key of the folder as the store
 * spelled it, else under any key of the same account whose folder has the same canonical
 * spelling (the first in key order).
 */
export function storedStateText(persistence: ImmediatePersistence, context: MirrorContext): string | null;
export function storedStateText(
  persistence: MirrorPersistence,
  context: MirrorContext,
): string | null | Promise<string | null>;
export function storedStateText(
  persistence: MirrorPersistence,
  context: MirrorContext,
): string | null | Promise<string | null> {
  const canonical = canonicalNotesRoot(context.root);
  const candidates = [keyOf(context.accountId, context.institutionId, canonical)];
  if (context.root !== canonical) candidates.push(keyOf(context.accountId, context.institutionId, context.root));
  for (const key of [...(persistence.keys?.() ?? [])].sort())
    if (sameBinding(key, context, canonical)) candidates.push(key);
  const probe = (index: number): string | null | Promise<string | null> => {
    const key = candidates[index];
    if (key === undefined) return null;
    return then(persistence.load(key), (text) => (text ? text : probe(index + 1)));
  };
  return probe(0);
}

/** Loads a binding's state; throws (or rejects) when the stored value cannot be read or checked. */
export function loadMirrorState(persistence: ImmediatePersistence, context: MirrorContext): MirrorState;
export function loadMirrorState(
  persistence: MirrorPersistence,
  context: MirrorContext,
): MirrorState | Promise<MirrorState>;
export function loadMirrorState(
  persistence: MirrorPersistence,
  context: MirrorContext,
): MirrorState | Promise<MirrorState> {
  return then(storedStateText(persistence, context), parseMirrorState);
}

/** Writes a binding's state under its key; throws (or rejects) when storage refuses. */
export function saveMirrorState(persistence: ImmediatePersistence, context: MirrorContext, state: MirrorState): void;
export function saveMirrorState(
  persistence: MirrorPersistence,
  context: MirrorContext,
  state: MirrorState,
): void | Promise<void>;
export function saveMirrorState(
  persistence: MirrorPersistence,
  context: MirrorContext,
  state: MirrorState,
): void | Promise<void> {
  return persistence.save(mirrorStateKey(context), serializeMirrorState(state));
}

/** The web view's local storage as a persistence. */
export function localStoragePersistence(
  storage: () => Storage | null = () => window.localStorage,
): ImmediatePersistence {
  return {
    load: (key) => storage()?.getItem(key),
    save: (key, text) => {
      const target = storage();
      if (!target) throw new Error("local storage out of reach");
      target.setItem(key, text);
    },
    keys: () => {
      const target = storage();
      if (!target) return [];
      const keys: string[] = [];
      for (let index = 0; index < target.length; index++) {
        const key = target.key(index);
        if (key !== null && key.startsWith(mirrorStatePrefix)) keys.push(key);
      }
      return keys;
    },
    remove: (key) => storage()?.removeItem(key),
  };
}

/** The folder of the application-data folder that holds the states, one file each. */
const stateFolderName = "espejo";

/** What the state files need of the file-system service. */
export type StateFiles = Pick<ShellFileSystem, "readTextFile" | "writeTextFile" | "mkdir">;

/** Options of `fileStatePersistence`. */
interface StateFileOptions {
  /** The folder of the state files. */
  folder: () => Promise<string>;
  files: StateFiles;
  /** Where states were kept before: read while a binding has no file yet, and emptied once it has one. */
  earlier: ImmediatePersistence;
}

// The binding a key names, in its canonical spelling, or none for a key of another form.
function bindingOfKey(key: string): string | undefined {
  if (!key.startsWith(mirrorStatePrefix)) return undefined;
  try {
    const parts: unknown = JSON.parse(key.slice(mirrorStatePrefix.length));
    if (!Array.isArray(parts) || parts.length !== 3 || !parts.every((part) => typeof part === "string"))
      return undefined;
    return JSON.stringify([parts[0], parts[1], canonicalNotesRoot(parts[2] as string)]);
  } catch {
    return undefined;
  }
}

/**
 * Each state as a file of its own, named by the SHA-256 digest of its key, holding the same JSON
 * text local storage held. The file service writes a whole file through a temporary name and
 * one rename, so a state on disk is always one that was saved whole. Saves of one key are
 * written one after another, only the newest of those that waited, and not at all when the text
 * is the one last written. A binding without a file is read from `earlier`; once its file is
 * written, what `earlier` held for it is removed, so the file wins from then on.
 */
function fileStatePersistence(options: StateFileOptions): MirrorPersistence {
  const { files, earlier } = options;
  let folder: Promise<string> | undefined;
  let folderMade: Promise<void> | undefined;
  const writers = new Map<string, StateWriter>();
  // Keys whose text came from `earlier`, by the binding they name.
  const adopted = new Map<string, Set<string>>();

  const folderPath = (): Promise<string> => (folder ??= options.folder());
  const fileOf = async (key: string): Promise<string> =>
    joinPath(await folderPath(), `${await sha256Hex(new TextEncoder().encode(key))}.json`);

  async function write(key: string, text: string): Promise<void> {
    folderMade ??= folderPath().then((path) => files.mkdir(path, { recursive: true }));
    try {
      await folderMade;
    } catch (error) {
      folderMade = undefined;
      throw error;
    }
    await files.writeTextFile(await fileOf(key), text);
    const binding = bindingOfKey(key);
    for (const old of (binding !== undefined && adopted.get(binding)) || []) earlier.remove?.(old);
    if (binding !== undefined) adopted.delete(binding);
  }

  return {
    async load(key) {
      // A state still being written (by the engine of a binding that just ended) is read whole.
      await writers.get(key)?.idle();
      try {
        return await files.readTextFile(await fileOf(key));
      } catch (error) {
        if (!isNotFoundError(error)) throw error;
      }
      const text = earlier.load(key);
      const binding = bindingOfKey(key);
      if (text && binding !== undefined) adopted.set(binding, (adopted.get(binding) ?? new Set()).add(key));
      return text;
    },
    save(key, text) {
      let writer = writers.get(key);
      if (!writer) writers.set(key, (writer = new StateWriter((next) => write(key, next))));
      return writer.save(text);
    },
    keys: () => earlier.keys?.() ?? [],
  };
}

/** Writes one key's texts one after another: of those that waited, only the newest. */
class StateWriter {
  private running: Promise<void> | undefined;
  private wanted: string | undefined;
  private waiting: { resolve: () => void; reject: (error: unknown) => void }[] = [];
  private written: string | undefined;

  constructor(private readonly write: (text: string) => Promise<void>) {}

  save(text: string): Promise<void> {
    if (this.running === undefined && text === this.written) return Promise.resolve();
    this.wanted = text;
    const done = new Promise<void>((resolve, reject) => this.waiting.push({ resolve, reject }));
    this.running ??= this.drain();
    return done;
  }

  /** Settles once nothing waits to be written. */
  async idle(): Promise<void> {
    while (this.running) await this.running;
  }

  private async drain(): Promise<void> {
    while (this.wanted !== undefined) {
      const text = this.wanted;
      const waiting = this.waiting;
      this.wanted = undefined;
      this.waiting = [];
      try {
        if (text !== this.written) {
          this.written = undefined;
          await this.write(text);
          this.written = text;
        }
        for (const waiter of waiting) waiter.resolve();
      } catch (error) {
        for (const waiter of waiting) waiter.reject(error);
      }
    }
    this.running = undefined;
  }
}

/**
 * The program's persistence: state files in the application-data folder, written through
 * `files`, local storage before them.
 */
export function programStatePersistence(
  files: StateFiles,
  storage: () => Storage | null = () => window.localStorage,
): MirrorPersistence {
  return fileStatePersistence({
    folder: async () => joinPath(await appDataDir(), stateFolderName),
    files,
    earlier: localStoragePersistence(storage),
  });
}
