// The checkbox drawn in place of a task's "- [ ] " marker. Its DOM is built from elements and
// attributes only; the note's text never reaches markup.
import { WidgetType, type EditorView } from "@codemirror/view";
import { ruleEdit, taskAt } from "../lines";

/** Toggles the box of the task on the line holding `pos`; false when that line is no task. */
function toggleTaskAt(view: EditorView, pos: number): boolean {
  const task = taskAt(view.state, view.state.doc.lineAt(pos));
  if (!task) return false;
  const box = task.markerFrom + 1;
  view.dispatch(
    ruleEdit({ changes: { from: box, to: box + 1, insert: task.checked ? " " : "x" } }, "input", { noScroll: true }),
  );
  return true;
}

/** The checkbox of one task line. */
export class TaskCheckboxWidget extends WidgetType {
  constructor(readonly checked: boolean) {
    super();
  }

  eq(other: TaskCheckboxWidget): boolean {
    return other.checked === this.checked;
  }

  toDOM(view: EditorView): HTMLElement {
    const slot = document.createElement("span");
    slot.className = "cm-task-checkbox-slot";
    const input = document.createElement("input");
    input.type = "checkbox";
    input.className = "cm-task-checkbox";
    input.checked = this.checked;
    input.setAttribute("aria-label", this.checked ? "Desmarcar tarea" : "Marcar tarea");
    input.addEventListener("mousedown", (event) => event.preventDefault());
    input.addEventListener("click", (event) => {
      event.preventDefault();
      toggleTaskAt(view, view.posAtDOM(slot));
    });
    slot.append(input);
    return slot;
  }

  ignoreEvent(): boolean {
    return true;
  }
}
