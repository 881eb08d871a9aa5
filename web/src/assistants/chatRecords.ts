// The records a chat question carries to the native side: the collection as `ChatItem`s and the
// earlier turns as `ChatTurn`s, built key by key from what the panel and the chat hold.
import type { CollectionItem } from "./collectionItem";

/** One item of the collection as the chat command reads it. */
export interface ChatItem {
  kind: string;
  content?: string | null;
  url?: string | null;
  summary?: string | null;
  tags?: string[];
  isTask?: boolean;
  isEvent?: boolean;
  isImportant?: boolean;
  eventDate?: string | null;
  createdAt?: string | null;
}

/** One earlier turn: "user" for the person's questions, "assistant" for the answers. */
export interface ChatTurn {
  role: string;
  content: string;
}

const chatItemKeys = [
  ["kind", "kind"],
  ["content", "content"],
  ["url", "url"],
  ["summary", "summary"],
  ["tags", "tags"],
  ["isTask", "is_task"],
  ["isEvent", "is_event"],
  ["isImportant", "is_important"],
  ["eventDate", "event_date"],
  ["createdAt", "created_at"],
] as const satisfies readonly (readonly [keyof ChatItem, keyof CollectionItem])[];

/** The record of a collection row: a value the row lacks stays out, a null is sent as null. */
export function chatItemOf(item: CollectionItem): ChatItem {
  const record: Record<string, unknown> = {};
  for (const [key, column] of chatItemKeys) {
    const value: unknown = item[column];
    if (value !== undefined) record[key] = value;
  }
  return record as unknown as ChatItem;
}

/** Every line-break tag (`<br>`, `<br/>`, `<BR />`…) as a newline. */
export function brToNewline(text: string): string {
  return text.replace(/<br\s*\/?>/gi, "\n");
}

export function chatTurnOf(message: { role: string; content: string }): ChatTurn {
  return { role: message.role, content: brToNewline(message.content) };
}
