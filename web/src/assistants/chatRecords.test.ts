import { describe, expect, it } from "vitest";
import { brToNewline, chatItemOf, chatTurnOf } from "./chatRecords";
import type { CollectionItem } from "./collectionItem";
import { link, note } from "./testing/collectionFixtures";

describe("chatItemOf", () => {
  it("maps every column to its key", () => {
    const item = link("l1", "https://ejemplo.org", {
      content: "Guía",
      summary: "Resumen",
      tags: ["lengua"],
      is_task: true,
      is_event: true,
      is_important: true,
      event_date: "2024-05-01T10:00:00Z",
      created_at: "2024-04-01T10:00:00Z",
      duration_ms: 1200,
    });
    expect(chatItemOf(item)).toEqual({
      kind: "link",
      content: "Guía",
      url: "https://ejemplo.org",
      summary: "Resumen",
      tags: ["lengua"],
      isTask: true,
      isEvent: true,
      isImportant: true,
      eventDate: "2024-05-01T10:00:00Z",
      createdAt: "2024-04-01T10:00:00Z",
    });
  });

  it("sends a null as null and leaves out what the row lacks", () => {
    const { summary: _summary, event_date: _date, ...partial } = note("n1", { url: null });
    const record = chatItemOf(partial as CollectionItem);
    expect(record.url).toBeNull();
    expect("summary" in record).toBe(false);
    expect("eventDate" in record).toBe(false);
    expect(JSON.parse(JSON.stringify(record))).toEqual(record);
  });
});

describe("brToNewline", () => {
  it.each([
    ["uno<br>dos", "uno\ndos"],
    ["uno<br/>dos<br />tres", "uno\ndos\ntres"],
    ["uno<BR>dos<Br/>", "uno\ndos\n"],
    ["<brillo> no es un salto", "<brillo> no es un salto"],
    ["sin saltos", "sin saltos"],
  ])("turns %j into %j", (text, expected) => {
    expect(brToNewline(text)).toBe(expected);
  });

  it("builds a turn with the content's line breaks", () => {
    expect(chatTurnOf({ role: "assistant", content: "a<br>b" })).toEqual({ role: "assistant", content: "a\nb" });
  });
});
