// @vitest-environment jsdom
import {
  acceptCompletion,
  CompletionContext,
  completionStatus,
  startCompletion,
  type CompletionResult,
} from "@codemirror/autocomplete";
import { EditorState } from "@codemirror/state";
import { describe, expect, it, vi } from "vitest";
import {
  loadMentionUsers,
  mentionCompletions,
  mentionSource,
  mentionUserOf,
  type MentionRowReader,
} from "./mentionCompletions";
import { noteView, stateStr, viewsOfEachTest } from "../testing/editorFixture";

const { keep } = viewsOfEachTest();

const colleagues = [
  { id: "1", name: "Ana Pérez", email: "ana@escuela.edu", photo: null, avatar_color: "#f00", role: "teacher" },
  { id: "2", name: "Bruno", email: "bruno@escuela.edu", role: "admin" },
  { id: "3", name: "Luciana", email: "lu@escuela.edu" },
  { id: 4, name: "Carla", email: "DIANA.c@escuela.edu", role: "teacher" },
  ...["Dario", "Eva", "Fede", "Gabi", "Hugo", "Iris"].map((name, i) => ({
    id: String(10 + i),
    name,
    email: `${name.toLowerCase()}@escuela.edu`,
    role: "teacher",
  })),
];

// Each test reads its own institution: the cache lives as long as the page.
let institution = 0;
const nextInstitution = () => `inst-${++institution}`;

async function complete(
  doc: string,
  read: MentionRowReader,
  institutionId: string | null = nextInstitution(),
): Promise<CompletionResult | null> {
  const state = EditorState.create({
    doc,
    selection: { anchor: doc.length },
    extensions: mentionSource.of({ institutionId: () => institutionId, readUsers: read }),
  });
  return mentionCompletions(new CompletionContext(state, doc.length, false));
}

const labels = (result: CompletionResult | null) => result?.options.map((option) => option.label) ?? null;

describe("mention completions", () => {
  it("offer the first 8 users of the institution for a lone @, with their role beside them", async () => {
    const result = await complete("Hablar con @", async () => colleagues);
    expect(labels(result)).toEqual(["@Ana Pérez", "@Bruno", "@Luciana", "@Carla", "@Dario", "@Eva", "@Fede", "@Gabi"]);
    expect(result!.options.map((option) => option.detail).slice(0, 3)).toEqual(["teacher", "admin", "operational"]);
    expect([result!.from, result!.filter]).toEqual([11, false]);
  });

  // [typed text, offered]
  const cases: [string, string[] | null][] = [
    ["@ANA", ["@Ana Pérez", "@Luciana", "@Carla"]],
    ["correo@ana", ["@Ana Pérez", "@Luciana", "@Carla"]],
    ["@pérez", ["@Ana Pérez"]],
    ["@zz", null],
    ["sin arroba", null],
    ["@ana ", null],
  ];
  it.each(cases)("%j offers %j", async (doc, expected) => {
    expect(labels(await complete(doc, async () => colleagues))).toEqual(expected);
  });

  it("offer nothing while signed out or without an institution, and never ask the cloud then", async () => {
    const read = vi.fn(async () => colleagues);
    expect(await complete("@", read, null)).toBeNull();
    expect(read).not.toHaveBeenCalled();
  });

  it("keep a successful read for the page; an error or no data is asked for again", async () => {
    const id = nextInstitution();
    const failing = vi.fn<MentionRowReader>(async () => {
      throw new Error("sin red");
    });
    expect(await complete("@", failing, id)).toBeNull();
    const empty = vi.fn<MentionRowReader>(async () => null);
    expect(await complete("@", empty, id)).toBeNull();
    const read = vi.fn<MentionRowReader>(async () => colleagues);
    await complete("@", read, id);
    await complete("@a", read, id);
    expect([failing.mock.calls.length, empty.mock.calls.length, read.mock.calls.length]).toEqual([1, 1, 1]);
    expect(await loadMentionUsers(id, async () => [])).toHaveLength(colleagues.length);
  });

  it("read a row with missing fields with their defaults", () => {
    expect(mentionUserOf({ id: 7 })).toEqual({
      id: "7",
      name: "",
      email: "",
      photo: null,
      avatarColor: null,
      role: "operational",
    });
  });

  it("write @, the name and one blank when one is chosen", async () => {
    const id = nextInstitution();
    const { view } = noteView("Hola @luc|", [], [], {
      mentions: { institutionId: () => id, readUsers: async () => colleagues },
    });
    keep(view);
    startCompletion(view);
    await vi.waitFor(() => expect(completionStatus(view.state)).toBe("active"));
    await vi.waitFor(() => expect(acceptCompletion(view)).toBe(true));
    expect(stateStr(view.state)).toBe("Hola @Luciana |");
  });
});
