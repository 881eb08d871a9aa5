// The note editor's own keys, above every library binding. A command that answers false leaves
// the key to the Markdown bindings and then to the library's defaults.
import { Prec } from "@codemirror/state";
import { keymap } from "@codemirror/view";
import { backspaceKey } from "./backspaceKey";
import { deleteForwardKey } from "./deleteForwardKey";
import { enterKey } from "./enterKey";
import { moveOrCopyLines } from "./moveOrCopyLines";
import { shiftIndent } from "./shiftIndent";

/** The key bindings of notes, at highest precedence. */
export const editorKeymap = Prec.highest(
  keymap.of([
    { key: "Alt-ArrowUp", run: (view) => moveOrCopyLines(view, "moveUp") },
    { key: "Alt-ArrowDown", run: (view) => moveOrCopyLines(view, "moveDown") },
    { key: "Shift-Alt-ArrowUp", run: (view) => moveOrCopyLines(view, "copyUp") },
    { key: "Shift-Alt-ArrowDown", run: (view) => moveOrCopyLines(view, "copyDown") },
    { key: "Tab", run: (view) => shiftIndent(view, 1) },
    { key: "Shift-Tab", run: (view) => shiftIndent(view, -1) },
    { key: "Backspace", run: backspaceKey },
    { key: "Delete", run: deleteForwardKey },
    { key: "Ctrl-d", run: deleteForwardKey },
    { key: "Enter", run: enterKey },
  ]),
);
