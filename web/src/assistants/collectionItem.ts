// The personal collection's records as the page holds them: one item per row of the cloud's
// procedures, the owner the list belongs to, and the error of every collection call.

/** One note or saved link of the collection; the keys are the cloud's. */
export interface CollectionItem {
  id: string;
  /** "note" or "link". */
  kind: string;
  /** A note's text (a voice note's transcription); a link's title. */
  content: string | null;
  /** A link's address. */
  url: string | null;
  /** A link's summary. */
  summary: string | null;
  tags: string[];
  is_task: boolean;
  is_event: boolean;
  is_important: boolean;
  /** ISO 8601. */
  event_date: string | null;
  /** ISO 8601; orders the list. */
  created_at: string;
  /** Length of a voice note. */
  duration_ms: number | null;
}

/** Whose collection: the profile and its institution ("" for a profile without one). */
export interface CollectionIdentity {
  userId: string;
  institutionId: string;
}

/** A failed collection or chat-history call: the cloud's message and its error code. */
export class CollectionError extends Error {
  readonly code: string;

  constructor(message: string, code = "") {
    super(message);
    this.name = "CollectionError";
    this.code = code;
  }
}

/** The code of a failure, "" for anything but a `CollectionError`. */
export function errorCode(error: unknown): string {
  return error instanceof CollectionError ? error.code : "";
}

/** A row as the procedures answer it; `tags` becomes a list whatever the row held. */
export function normalizeCollectionItem(row: CollectionItem): CollectionItem {
  const tags: unknown = row.tags;
  return { ...row, tags: Array.isArray(tags) ? (tags as string[]) : [] };
}

const timeOf = (item: CollectionItem): number => {
  const time = Date.parse(item.created_at);
  return Number.isNaN(time) ? 0 : time;
};

/** Newest first; an unreadable time counts as 0; equal times by id. */
export function compareNewestFirst(a: CollectionItem, b: CollectionItem): number {
  return timeOf(b) - timeOf(a) || a.id.localeCompare(b.id);
}

export function sortNewestFirst(items: readonly CollectionItem[]): CollectionItem[] {
  return [...items].sort(compareNewestFirst);
}

/** The list with `item` in it: an older copy with its id goes, and the order is made again. */
export function withItem(items: readonly CollectionItem[], item: CollectionItem): CollectionItem[] {
  return sortNewestFirst([item, ...items.filter((other) => other.id !== item.id)]);
}

/** The list with the item of this id put in place of the one it replaces. */
export function replaceItem(items: readonly CollectionItem[], item: CollectionItem): CollectionItem[] {
  return items.map((other) => (other.id === item.id ? item : other));
}

export function withoutItem(items: readonly CollectionItem[], id: string): CollectionItem[] {
  return items.filter((item) => item.id !== id);
}
