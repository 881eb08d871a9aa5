// How the panel and the chat write times, lengths and addresses.

/** "http://" or "https://" in any letter case: only such addresses open in the browser. */
export function isWebAddress(url: string): boolean {
  return /^https?:\/\//i.test(url);
}

/** The text cut to `limit` characters with "…" when it is longer. */
export function shortenText(text: string, limit = 60): string {
  const characters = Array.from(text);
  return characters.length > limit ? `${characters.slice(0, limit).join("")}…` : text;
}

/** A voice note's length as minutes and two-digit seconds ("1:05"). */
export function formatDuration(ms: number): string {
  const seconds = Math.floor(ms / 1000);
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
}

/** The date and time in the "es-CR" way ("05 mar 2024 · 09:07 a. m."); "" for an empty or unreadable time. */
export function formatStamp(iso: string | null | undefined): string {
  if (!iso) return "";
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return "";
  const day = date.toLocaleDateString("es-CR", { day: "2-digit", month: "short", year: "numeric" });
  const time = date.toLocaleTimeString("es-CR", { hour: "2-digit", minute: "2-digit" });
  return `${day} · ${time}`;
}
