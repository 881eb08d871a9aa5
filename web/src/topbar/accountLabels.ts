// How the top bar names the signed-in account.

/** A stored record is read without checks: a field may be missing or null, and reads as empty. */
type Named = { name?: string | null; email?: string | null };

function present(text: string | null | undefined): string | null {
  return typeof text === "string" && text.trim() !== "" ? text.trim() : null;
}

/** The avatar's letter: the first character of the name, else of the e-mail, else "?", in upper case. */
export function accountInitial(session: Named): string {
  const source = present(session.name) ?? present(session.email);
  // By code point, so that a name starting with a character outside the BMP keeps it whole.
  return source === null ? "?" : [...source][0]!.toUpperCase();
}

/** The name beside the avatar: the name, else the e-mail. */
export function accountLabel(session: Named): string {
  return present(session.name) ?? present(session.email) ?? "";
}

/** The account menu's first line: the e-mail, with " · " and the institution when there is one. */
export function accountMenuLine(session: { email?: string | null; institutionName?: string | null }): string {
  const email = session.email ?? "";
  const institution = present(session.institutionName);
  return institution === null ? email : `${email} · ${institution}`;
}
