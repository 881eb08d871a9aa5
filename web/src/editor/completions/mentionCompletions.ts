// "@" and letters offer colleagues of the signed-in user's institution; choosing one writes a
// plain-text mention. The users come from the cloud through a port that the page provides
// (`mentionSource`); successful reads are kept for the life of the page.
import { Facet } from "@codemirror/state";
import type { Completion, CompletionContext, CompletionResult } from "@codemirror/autocomplete";

/** A colleague who can be mentioned. */
export interface MentionUser {
  id: string;
  name: string;
  email: string;
  photo: string | null;
  avatarColor: string | null;
  role: string;
}

/**
 * Reads the enabled users of an institution from the cloud: the rows of `rq_users` with the
 * columns "id, name, email, photo, avatar_color, role" whose `enabled` is true and whose
 * `institution_id` is the given id, in the cloud's order; null on an error or when no data came.
 */
export type MentionRowReader = (institutionId: string) => Promise<readonly unknown[] | null>;

/** Where mentions come from: the signed-in account's institution and the cloud's users. */
export interface MentionSource {
  /** The institution of the signed-in account, or null while signed out or without one. */
  institutionId(): string | null;
  readUsers: MentionRowReader;
}

/** The mention source of a state; without one no mention is offered. */
export const mentionSource = Facet.define<MentionSource, MentionSource | null>({
  combine: (values) => values[0] ?? null,
});

/** How many users one "@" offers at most. */
const mentionLimit = 8;

const text = (value: unknown): string | null => (typeof value === "string" ? value : null);

/** A row of `rq_users` as a `MentionUser`, with the defaults for missing fields. */
export function mentionUserOf(row: unknown): MentionUser {
  const record = (typeof row === "object" && row !== null ? row : {}) as Record<string, unknown>;
  const id = record.id;
  return {
    id: typeof id === "string" || typeof id === "number" ? String(id) : "",
    name: text(record.name) ?? "",
    email: text(record.email) ?? "",
    photo: text(record.photo),
    avatarColor: text(record.avatar_color),
    role: text(record.role) ?? "operational",
  };
}

const cache = new Map<string, MentionUser[]>();

/**
 * The users of an institution: from the page's cache, else read and, when the read worked,
 * kept. An error or no data gives an empty list that is asked for again next time.
 */
export async function loadMentionUsers(institutionId: string, read: MentionRowReader): Promise<MentionUser[]> {
  const cached = cache.get(institutionId);
  if (cached) return cached;
  const rows = await read(institutionId);
  if (!rows) return [];
  const users = rows.map(mentionUserOf);
  cache.set(institutionId, users);
  return users;
}

/** What a mention starts with: "@" and the letters typed so far, right before the cursor. */
export const mentionTrigger = /@[\p{L}\p{N}_]*$/u;

/** The completion source for "@". */
export async function mentionCompletions(context: CompletionContext): Promise<CompletionResult | null> {
  const typed = context.matchBefore(mentionTrigger);
  if (!typed) return null;
  const source = context.state.facet(mentionSource);
  const institutionId = source?.institutionId() ?? null;
  if (!source || institutionId === null) return null;
  const query = typed.text.slice(1).toLowerCase();
  let users: MentionUser[];
  try {
    users = await loadMentionUsers(institutionId, source.readUsers);
  } catch {
    return null;
  }
  const options: Completion[] = users
    .filter((user) => user.name.toLowerCase().includes(query) || user.email.toLowerCase().includes(query))
    .slice(0, mentionLimit)
    .map((user) => ({ label: `@${user.name}`, detail: user.role, apply: `@${user.name} ` }));
  if (options.length === 0) return null;
  return { from: typed.from, to: context.pos, options, filter: false };
}
