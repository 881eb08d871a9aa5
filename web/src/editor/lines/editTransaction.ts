// How the editor's own rules dispatch their edits: one isolated undo step with the library's
// user-event name, scrolled into view, unless a rule says otherwise.
import { Transaction, type Annotation, type TransactionSpec } from "@codemirror/state";
import { isolateHistory } from "@codemirror/commands";

/** Options of `ruleEdit`. */
export interface RuleEditOptions {
  /** A plain step that may merge with typing around it. */
  plain?: boolean;
  /** Leave the scroll position alone. */
  noScroll?: boolean;
}

/** The transaction of an edit made by one of the editor's rules. */
export function ruleEdit(spec: TransactionSpec, userEvent: string, options: RuleEditOptions = {}): TransactionSpec {
  const annotations: Annotation<unknown>[] = [Transaction.userEvent.of(userEvent)];
  if (!options.plain) annotations.push(isolateHistory.of("full"));
  const given = spec.annotations === undefined ? [] : ([] as readonly Annotation<unknown>[]).concat(spec.annotations);
  return { ...spec, annotations: [...given, ...annotations], scrollIntoView: !options.noScroll };
}
