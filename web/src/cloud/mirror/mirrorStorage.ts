// Where a binding's state lives: one local-storage key per account, institution and notes
// folder. The folder is keyed in its canonical spelling, so "/home/ana/Notas/" and
// "/home/ana/Notas" share one state; a state stored earlier under another spelling is adopted.
import { canonicalNotesRoot } from "./mirrorPaths";
import { parseMirrorState, serializeMirrorState, type MirrorState } from "./mirrorState";

/** The account and notes folder a mirror is bound to. */
export interface MirrorContext {
  accountId: string;
  institutionId: string;
  /** The notes folder path exactly as the editor store holds it. */
  root: string;
}

/** Reads and writes stored texts (local storage in the program). */
export interface MirrorPersistence {
  /** The stored text, or nothing. */
  load(key: string): string | null | undefined;
  /** Throws when the text cannot be kept (storage full or out of reach). */
  save(key: string, text: string): void;
  /** Every stored key; lets a state kept under another spelling of the folder be found. */
  keys?(): string[];
}

/** The prefix of every state key; hyphenated, so settings backups leave it out. */
export const mirrorStatePrefix = "corvela-editor-mirror:v1:";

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
export function storedStateText(persistence: MirrorPersistence, context: MirrorContext): string | null {
  const canonical = canonicalNotesRoot(context.root);
  const own = persistence.load(keyOf(context.accountId, context.institutionId, canonical));
  if (own) return own;
  if (context.root !== canonical) {
    const asHeld = persistence.load(keyOf(context.accountId, context.institutionId, context.root));
    if (asHeld) return asHeld;
  }
  for (const key of [...(persistence.keys?.() ?? [])].sort()) {
    if (!sameBinding(key, context, canonical)) continue;
    const text = persistence.load(key);
    if (text) return text;
  }
  return null;
}

/** Loads a binding's state; throws when the stored value cannot be read or checked. */
export function loadMirrorState(persistence: MirrorPersistence, context: MirrorContext): MirrorState {
  return parseMirrorState(storedStateText(persistence, context));
}

/** Writes a binding's state under its key; throws when storage refuses. */
export function saveMirrorState(persistence: MirrorPersistence, context: MirrorContext, state: MirrorState): void {
  persistence.save(mirrorStateKey(context), serializeMirrorState(state));
}

/** The web view's local storage as a persistence. */
export function localStoragePersistence(storage: () => Storage | null = () => window.localStorage): MirrorPersistence {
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
  };
}
