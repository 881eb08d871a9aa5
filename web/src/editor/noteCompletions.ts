// The completion list of notes: "@" mentions and "/" commands, offered while typing, without
// the library's icons.
import type { Extension } from "@codemirror/state";
import { autocompletion } from "@codemirror/autocomplete";
import { EditorView } from "@codemirror/view";
import { mentionCompletions } from "./mentionCompletions";
import { slashCompletions, type SlashCommandHandler } from "./slashCompletions";

// More specific than the library's own list rules and the editor theme's, which this widens.
const completionTheme = EditorView.baseTheme({
  ".cm-tooltip.cm-tooltip-autocomplete > ul[role=listbox]": { minWidth: "260px" },
  ".cm-tooltip.cm-tooltip-autocomplete > ul[role=listbox] > li": { padding: "9px 12px" },
  ".cm-tooltip.cm-tooltip-autocomplete .cm-completionLabel": { fontWeight: "700" },
  ".cm-tooltip.cm-tooltip-autocomplete .cm-completionDetail": { marginLeft: "16px", fontStyle: "normal" },
});

/** Autocompletion with the mention and slash sources; a chosen command goes to `onSlashCommand`. */
export function noteCompletions(onSlashCommand: SlashCommandHandler): Extension {
  return [
    autocompletion({ override: [mentionCompletions, slashCompletions(onSlashCommand)], activateOnTyping: true, icons: false }),
    completionTheme,
  ];
}
