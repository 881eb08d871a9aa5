// @vitest-environment jsdom
import { completionStatus, currentCompletions } from "@codemirror/autocomplete";
import { ensureSyntaxTree } from "@codemirror/language";
import { EditorView } from "@codemirror/view";
import { describe, expect, it, vi } from "vitest";
import type { MentionRowReader } from "./mentionCompletions";
import { noteView, typeText, viewsOfEachTest } from "../testing/editorFixture";

const { keep } = viewsOfEachTest();

const colleagues = [
  { id: "1", name: "Ana Pérez", email: "ana@escuela.edu", role: "teacher" },
  { id: "2", name: "Luciana", email: "lu@escuela.edu", role: "admin" },
];

let institution = 0;

/** A view with mentions and a count of the updates it went through. */
function mount(
  doc: string,
  read: MentionRowReader = async () => colleagues,
): { view: EditorView; updates: () => number } {
  let updates = 0;
  const id = `inst-completions-${++institution}`;
  const { view } = noteView(
    doc,
    [],
    EditorView.updateListener.of(() => void updates++),
    { mentions: { institutionId: () => id, readUsers: read } },
  );
  ensureSyntaxTree(view.state, view.state.doc.length, 5000);
  keep(view);
  return { view, updates: () => updates };
}

const labels = (view: EditorView) => currentCompletions(view.state).map((option) => option.label);
// Longer than the library waits after a typed key before it asks the sources.
const pastQueryDelay = () => new Promise((done) => setTimeout(done, 250));

describe("completions while typing", () => {
  it("a key with no trigger before it asks no source and leaves no later transaction", async () => {
    const read = vi.fn<MentionRowReader>(async () => colleagues);
    const { view, updates } = mount("Hola con|", read);
    typeText(view, "a");
    const afterKey = updates();
    await pastQueryDelay();
    expect(updates()).toBe(afterKey);
    expect(completionStatus(view.state)).toBeNull();
    expect(read).not.toHaveBeenCalled();
    expect(view.contentDOM.getAttribute("aria-autocomplete")).toBe("list");
  });

  it("typing @ and letters opens the mention list, a blank after them closes it", async () => {
    const { view } = mount("Hola |");
    typeText(view, "@");
    typeText(view, "l");
    typeText(view, "u");
    await vi.waitFor(() => expect(labels(view)).toEqual(["@Luciana"]));
    typeText(view, " ");
    await vi.waitFor(() => expect(completionStatus(view.state)).toBeNull());
  });

  it("typing / at a word start opens the commands; after a letter it opens nothing", async () => {
    const { view } = mount("uno |");
    typeText(view, "/");
    await vi.waitFor(() => expect(labels(view)).toEqual(["/file", "/note"]));
    const other = mount("uno|").view;
    typeText(other, "/");
    await pastQueryDelay();
    expect(completionStatus(other.state)).toBeNull();
  });
});
