// Which account each notes folder belongs to and which folders each account may mirror, and the
// rule that decides, from the store's account and folder, what the mirror is bound to. A folder
// goes to an account other than the one that mirrored it last only after the person says so.
import { canonicalNotesRoot } from "./mirrorPaths";

/** The local-storage key of the bindings; hyphenated, so settings backups leave it out. */
export const mirrorBindingsKey = "corvela-editor-mirror:bindings:v1";

/** An account as the mirror names it. */
export interface MirrorAccount {
  accountId: string;
  institutionId: string;
}

/** What the mirror remembers about folders and accounts. */
export interface MirrorBindings {
  version: 1;
  /** The account that last mirrored each notes folder, by folder key. */
  last: Record<string, MirrorAccount>;
  /** The folders each account may mirror, by account key, in the order they were allowed. */
  authorized: Record<string, string[]>;
}

/** Bindings with nothing in them. */
export function emptyMirrorBindings(): MirrorBindings {
  return {
    version: 1,
    last: Object.create(null) as Record<string, MirrorAccount>,
    authorized: Object.create(null) as Record<string, string[]>,
  };
}

/** The key of a notes folder: its canonical spelling. */
export function folderKey(vaultPath: string): string {
  return canonicalNotesRoot(vaultPath);
}

/** The key of an account. */
function accountKey(account: MirrorAccount): string {
  return JSON.stringify([account.accountId, account.institutionId]);
}

/** The name a question gives a folder: its last segment, or the key itself for a root. */
export function folderDisplayName(key: string): string {
  const name = key.slice(key.lastIndexOf("/") + 1);
  return name === "" ? key : name;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

const nonEmptyText = (value: unknown): value is string => typeof value === "string" && value !== "";

/** Reads stored bindings; anything unreadable gives empty bindings. */
export function parseMirrorBindings(text: string | null | undefined): MirrorBindings {
  const bindings = emptyMirrorBindings();
  if (!text) return bindings;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return bindings;
  }
  if (!isObject(value) || value.version !== 1 || !isObject(value.last) || !isObject(value.authorized)) return bindings;
  for (const [key, account] of Object.entries(value.last)) {
    if (isObject(account) && nonEmptyText(account.accountId) && nonEmptyText(account.institutionId)) {
      bindings.last[key] = { accountId: account.accountId, institutionId: account.institutionId };
    }
  }
  for (const [key, folders] of Object.entries(value.authorized)) {
    if (Array.isArray(folders)) bindings.authorized[key] = folders.filter(nonEmptyText);
  }
  return bindings;
}

/** A question the person must answer before the folder is mirrored with the account. */
export type BindingQuestion =
  /** The account already mirrors another folder. */
  | { kind: "anotherFolder"; allowedFolder: string; folder: string }
  /** Another account mirrored this folder last. */
  | { kind: "anotherAccount"; folder: string; previous: MirrorAccount };

/** What an evaluation starts from. */
export interface BindingInput {
  bindings: MirrorBindings;
  /** The signed-in account, or null. */
  session: { teacherId: string; institutionId: string | null } | null;
  vaultPath: string | null;
  /** The network is reported up. */
  online: boolean;
  /** The remembered answer to a question, by question key. */
  answerFor: (questionKey: string) => boolean | undefined;
}

/** What an evaluation decided. */
export interface BindingDecision {
  /** The account the folder is mirrored for: the signed-in one, else the folder's last one. */
  account: MirrorAccount | null;
  signedIn: boolean;
  questionKey: string;
  /** A question to ask now (the network is up and it has no answer yet). */
  ask: BindingQuestion | null;
  allowed: boolean;
  /** The bindings to store, when the decision changed them. */
  updated: MirrorBindings | null;
  /** Passes may run. */
  online: boolean;
  /** Names the binding: the same text keeps the same engine. */
  bindingText: string;
}

const sameAccount = (a: MirrorAccount, b: MirrorAccount) =>
  a.accountId === b.accountId && a.institutionId === b.institutionId;

/** Decides the binding from the store's account and folder. Pure. */
export function decideBinding({ bindings, session, vaultPath, online, answerFor }: BindingInput): BindingDecision {
  const signedIn = session !== null && nonEmptyText(session.teacherId) && nonEmptyText(session.institutionId);
  const folder = vaultPath ? folderKey(vaultPath) : null;
  let account: MirrorAccount | null = null;
  if (signedIn) account = { accountId: session.teacherId, institutionId: session.institutionId! };
  else if (folder !== null) account = bindings.last[folder] ?? null;
  if (folder === null || account === null || !vaultPath) {
    return {
      account,
      signedIn,
      questionKey: "",
      ask: null,
      allowed: false,
      updated: null,
      online: false,
      bindingText: "",
    };
  }
  const questionKey = JSON.stringify([account.accountId, account.institutionId, folder, signedIn]);
  const allowedFolders = bindings.authorized[accountKey(account)] ?? [];
  let allowed = allowedFolders.includes(folder);
  let ask: BindingQuestion | null = null;
  let updated: MirrorBindings | null = null;
  if (signedIn) {
    const previous = bindings.last[folder];
    let question: BindingQuestion | null = null;
    if (previous && !sameAccount(previous, account)) question = { kind: "anotherAccount", folder, previous };
    else if (!allowed && allowedFolders.length > 0)
      question = { kind: "anotherFolder", allowedFolder: allowedFolders[0]!, folder };
    else if (!allowed) allowed = true;
    if (question) {
      const answer = online ? answerFor(questionKey) : undefined;
      allowed = answer === true;
      if (online && answer === undefined) ask = question;
    }
    if (allowed && (!allowedFolders.includes(folder) || !previous || !sameAccount(previous, account))) {
      updated = {
        version: 1,
        last: { ...bindings.last, [folder]: account },
        authorized: {
          ...bindings.authorized,
          [accountKey(account)]: allowedFolders.includes(folder) ? allowedFolders : [...allowedFolders, folder],
        },
      };
    }
  }
  return {
    account,
    signedIn,
    questionKey,
    ask,
    allowed,
    updated,
    online: signedIn && allowed && online,
    bindingText: JSON.stringify([account.accountId, account.institutionId, vaultPath, signedIn, allowed]),
  };
}

/** The question's text, in the system's voice. */
export function bindingQuestionText(question: BindingQuestion, accountEmail?: string | null): string {
  if (question.kind === "anotherFolder") {
    return (
      `Esta cuenta ya copia la carpeta «${folderDisplayName(question.allowedFolder)}» a Corvela. ` +
      `¿Querés compartir esas notas también con «${folderDisplayName(question.folder)}»? ` +
      "Si hay notas distintas con el mismo nombre, se conservarán ambas."
    );
  }
  const target = accountEmail ? `la cuenta de ${accountEmail}` : "la cuenta con la que iniciaste sesión";
  return (
    `La carpeta «${folderDisplayName(question.folder)}» se copiaba a Corvela con otra cuenta. ` +
    `¿Querés copiar sus notas también a ${target}? Si elegís que no, no se copia nada.`
  );
}
