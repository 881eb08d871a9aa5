// For tests: collection items with every key filled, changed where a case needs it.
import type { CollectionItem } from "../collectionItem";

export function note(id: string, changes: Partial<CollectionItem> = {}): CollectionItem {
  return {
    id,
    kind: "note",
    content: `nota ${id}`,
    url: null,
    summary: null,
    tags: [],
    is_task: false,
    is_event: false,
    is_important: false,
    event_date: null,
    created_at: "2024-03-05T12:00:00.000Z",
    duration_ms: null,
    ...changes,
  };
}

export function link(id: string, url: string, changes: Partial<CollectionItem> = {}): CollectionItem {
  return note(id, { kind: "link", content: null, url, ...changes });
}
