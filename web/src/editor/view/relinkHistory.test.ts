import { isolateHistory, redo, redoDepth, undo, undoDepth } from "@codemirror/commands";
import { EditorSelection, EditorState, Transaction } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { noteHistory } from "./historyCompartment";
import { relinkHistory } from "./relinkHistory";

function edit(state: EditorState, from: number, insert: string): EditorState {
  return state.update({
    changes: { from, insert },
    annotations: [isolateHistory.of("full"), Transaction.userEvent.of("input")],
  }).state;
}

function run(state: EditorState, command: typeof undo): EditorState {
  let next = state;
  command({ state, dispatch: (tr: Transaction) => (next = tr.state) });
  return next;
}

describe("relinking the undo history", () => {
  it("rewrites every step for a note moved into a subfolder together with its attachments", () => {
    let state = EditorState.create({ doc: "Plan\n", selection: EditorSelection.cursor(5), extensions: noteHistory() });
    state = edit(state, 5, "![](Plan_files/imagen-1.png)");
    state = edit(state, state.doc.length, "\n[guía](Plan_files/gu%C3%ADa.pdf)");
    state = run(state, undo);
    expect([undoDepth(state), redoDepth(state)]).toEqual([1, 1]);

    const moves = [{ from: "/home/ana/Notas/Plan_files", to: "/home/ana/Notas/2024/Plan_files" }];
    const moved = relinkHistory(state, "/home/ana/Notas/Plan.md", "/home/ana/Notas/2024/Plan.md", moves);
    // The links keep pointing at the moved attachments, relative to the note's new place.
    expect(moved.doc.toString()).toBe("Plan\n![](Plan_files/imagen-1.png)");
    expect([undoDepth(moved), redoDepth(moved)]).toEqual([1, 1]);
    expect(run(moved, redo).doc.toString()).toBe(
      "Plan\n![](Plan_files/imagen-1.png)\n[guía](Plan_files/gu%C3%ADa.pdf)",
    );
    expect(run(moved, undo).doc.toString()).toBe("Plan\n");

    const alone = relinkHistory(state, "/home/ana/Notas/Plan.md", "/home/ana/Notas/2024/Plan.md");
    expect(alone.doc.toString()).toBe("Plan\n![](../Plan_files/imagen-1.png)");
    expect(run(alone, redo).doc.toString()).toBe(
      "Plan\n![](../Plan_files/imagen-1.png)\n[guía](../Plan_files/gu%C3%ADa.pdf)",
    );
  });

  it("leaves a state alone when nothing moved", () => {
    const state = EditorState.create({ doc: "![](a.png)", extensions: noteHistory() });
    expect(relinkHistory(state, null, "/n/a.md")).toBe(state);
    expect(relinkHistory(state, "/n/a.md", "/n/a.md", [])).toBe(state);
  });
});
