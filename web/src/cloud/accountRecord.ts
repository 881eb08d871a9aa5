// The signed-in account as the page keeps it, and its copy in local storage.
import type { AccountSession } from "../documents/editorState";

export type { AccountSession };

/** The joined institution as the table API answers it: an object, or a list for a to-many join. */
type JoinedInstitution = { name: string | null } | { name: string | null }[] | null;

/** The columns of rq_users that the profile query reads. */
export interface ProfileRow {
  id: string;
  institution_id: string | null;
  name: string | null;
  email: string | null;
  role: string | null;
  photo: string | null;
  rq_institutions: JoinedInstitution;
}

/** Where the account is stored, as JSON. */
export const storedSessionKey = "corvela_editor_session";

const text = (value: string | null | undefined): string => value ?? "";

function institutionName(joined: JoinedInstitution): string {
  const first = Array.isArray(joined) ? joined[0] : joined;
  return text(first?.name);
}

/** The record of a login from its profile row. */
export function accountFromProfile(row: ProfileRow, authId: string): AccountSession {
  return {
    teacherId: row.id,
    institutionId: text(row.institution_id),
    institutionName: institutionName(row.rq_institutions),
    name: text(row.name),
    email: text(row.email),
    role: row.role ? row.role : "operational",
    photo: row.photo ? row.photo : null,
    authId,
  };
}

/** The stored record, or null when there is none or its text is not a JSON object. */
export function loadStoredSession(): AccountSession | null {
  let stored: string | null;
  try {
    stored = window.localStorage.getItem(storedSessionKey);
  } catch {
    return null;
  }
  if (stored === null) return null;
  try {
    const parsed: unknown = JSON.parse(stored);
    if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return null;
    // A record written by an earlier version may still carry its login's access token: the
    // account never takes it on (the next restore stores the record without it).
    const { accessToken: _old, ...record } = parsed as AccountSession & { accessToken?: unknown };
    return record;
  } catch {
    return null;
  }
}

/** Stores the record, or removes it for null; storage failures are ignored. */
export function storeSession(session: AccountSession | null): void {
  try {
    if (session === null) {
      window.localStorage.removeItem(storedSessionKey);
    } else {
      window.localStorage.setItem(storedSessionKey, JSON.stringify(session));
    }
  } catch {
    // A record that cannot be written is not kept; the next start signs in again.
  }
}
