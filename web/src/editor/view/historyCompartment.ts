// The undo history lives in a compartment, so that it can be emptied (after text adopted from
// disk) and rebuilt (after a move rewrote every step's links).
import { Compartment, type Extension } from "@codemirror/state";
import { history } from "@codemirror/commands";

/** The compartment that holds the undo history. */
export const historyCompartment = new Compartment();

/** The undo history with the library's defaults, inside `historyCompartment`. */
export function noteHistory(): Extension {
  return historyCompartment.of(history());
}
