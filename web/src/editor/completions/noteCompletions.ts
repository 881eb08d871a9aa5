// The completion list of notes: "@" mentions and "/" commands, offered while typing, without
// the library's icons.
import { EditorState, type Extension } from "@codemirror/state";
import { autocompletion, CompletionContext, type CompletionSource } from "@codemirror/autocomplete";
import { EditorView } from "@codemirror/view";
import { mentionCompletions, mentionTrigger } from "./mentionCompletions";
import { slashCompletions, slashTrigger, type SlashCommandHandler } from "./slashCompletions";

// More specific than the library's own list rules and the editor theme's, which this widens.
const completionTheme = EditorView.baseTheme({
  ".cm-tooltip.cm-tooltip-autocomplete > ul[role=listbox]": { minWidth: "260px" },
  ".cm-tooltip.cm-tooltip-autocomplete > ul[role=listbox] > li": { padding: "9px 12px" },
  ".cm-tooltip.cm-tooltip-autocomplete .cm-completionLabel": { fontWeight: "700" },
  ".cm-tooltip.cm-tooltip-autocomplete .cm-completionDetail": { marginLeft: "16px", fontStyle: "normal" },
});

/**
 * The sources, each only where its trigger stands right before `pos`, read as the source's own
 * first test reads it. The library queries every source it is given after each typed key and
 * answers with a transaction of its own; a key that no source can answer now sets none off.
 */
function sourcesAt(
  state: EditorState,
  pos: number,
  sources: readonly { trigger: RegExp; source: CompletionSource }[],
): { autocomplete: CompletionSource }[] {
  const context = new CompletionContext(state, pos, false);
  return sources
    .filter(({ trigger }) => context.matchBefore(trigger) !== null)
    .map(({ source }) => ({ autocomplete: source }));
}

/** Autocompletion with the mention and slash sources; a chosen command goes to `onSlashCommand`. */
export function noteCompletions(onSlashCommand: SlashCommandHandler): Extension {
  const sources = [
    { trigger: mentionTrigger, source: mentionCompletions },
    { trigger: slashTrigger, source: slashCompletions(onSlashCommand) },
  ];
  return [
    autocompletion({ activateOnTyping: true, icons: false }),
    EditorState.languageData.of((state, pos) => sourcesAt(state, pos, sources)),
    // The library marks the content only while it holds sources; the editor always offers them.
    EditorView.contentAttributes.of({ "aria-autocomplete": "list" }),
    completionTheme,
  ];
}
