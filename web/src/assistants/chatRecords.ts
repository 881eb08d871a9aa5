// The records a chat question carries to the native side: the collection as `ChatItem`s and the
// earlier turns as `ChatTurn`s, built key by key from what the panel and the chat hold.
import type { ChatItem, ChatTurn } from "../shell/commandTable";
import type { CollectionItem } from "./collectionItem";

export type { ChatItem, ChatTurn } from "../shell/commandTable";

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
