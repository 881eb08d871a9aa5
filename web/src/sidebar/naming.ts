// The rules for a name typed into the tree's rename box.
import { isNoteFileName } from "../documents/notePaths";

/** Characters no entry name may hold: separators, the marks Windows refuses, and controls. */
const forbiddenNameChars = /[\\/:*?"<>|\u0000-\u001f]/;

/** Why a typed name was refused. */
export const nameRuleSentence = 'El nombre no puede empezar con punto ni llevar / \\ : * ? " < > |';

const noteExtensionAtEnd = /\.(?:md|markdown|txt)$/i;

/** Whether a (trimmed) name may be given to an entry. */
function isAllowedName(name: string): boolean {
  return !name.startsWith(".") && !forbiddenNameChars.test(name);
}

/**
 * The file name a typed name gives: a folder, or a name already ending in a note extension,
 * takes it as typed; a note keeps its present extension as written (".md" when it has none).
 */
function newFileName(typed: string, currentName: string, isDir: boolean): string {
  if (isDir || isNoteFileName(typed)) return typed;
  return typed + (noteExtensionAtEnd.exec(currentName)?.[0] ?? ".md");
}

/** What a committed naming does. */
type TypedName = { kind: "keep" } | { kind: "refused" } | { kind: "rename"; name: string };

/** The outcome of committing `typed` for the entry now called `currentName`. */
export function typedNameOutcome(typed: string, currentName: string, isDir: boolean): TypedName {
  const name = typed.trim();
  if (name === "") return { kind: "keep" };
  if (!isAllowedName(name)) return { kind: "refused" };
  return { kind: "rename", name: newFileName(name, currentName, isDir) };
}

/** The notice after a move that rewrote links in other notes; null when none was touched. */
export function relinkedSentence(count: number): string | null {
  if (count <= 0) return null;
  return count === 1 ? "Actualicé los enlaces de 1 nota." : `Actualicé los enlaces de ${count} notas.`;
}
