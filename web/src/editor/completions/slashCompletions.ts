// "/" and letters offer the two slash commands: attach files, link another note. Choosing one (or
// typing one in full and pressing Enter) removes the typed command and starts it where the "/"
// stood. Nothing is offered inside code, or after a letter.
import { EditorSelection, Facet, type EditorState } from "@codemirror/state";
import type { Completion, CompletionContext, CompletionResult, CompletionSource } from "@codemirror/autocomplete";
import { syntaxTree } from "@codemirror/language";
import type { EditorView } from "@codemirror/view";

/** A slash command's name. */
export type SlashCommandId = "file" | "note";

/**
 * One slash command: its name, the text beside it (also the dialog's title), the dialog's
 * subtitle and icon.
 */
export interface SlashCommand {
  id: SlashCommandId;
  description: string;
  subtitle: string;
  icon: string;
}

/** The slash commands, in the order they are offered. */
export const slashCommands: readonly SlashCommand[] = [
  { id: "file", description: "Adjuntar archivos", subtitle: "Quedarán guardados junto a esta nota.", icon: "📎" },
  { id: "note", description: "Enlazar otra nota", subtitle: "Elegí una nota para poner su enlace aquí.", icon: "🔗" },
];

/** Starts a slash command at a document position (where the "/" stood). */
export type SlashCommandHandler = (command: SlashCommandId, position: number) => void;

/** Who starts the slash commands of a state; Enter after a typed command calls it. */
export const slashCommandStart = Facet.define<SlashCommandHandler, SlashCommandHandler | null>({
  combine: (values) => values[0] ?? null,
});

const codeNodes = new Set(["FencedCode", "CodeBlock", "InlineCode"]);

/** Whether the character at `pos` lies in fenced, indented or inline code. */
function inCodeAt(state: EditorState, pos: number): boolean {
  for (
    let node: ReturnType<ReturnType<typeof syntaxTree>["resolveInner"]> | null = syntaxTree(state).resolveInner(pos, 1);
    node;
    node = node.parent
  ) {
    if (codeNodes.has(node.name)) return true;
  }
  return false;
}

function startsWord(state: EditorState, pos: number, lineStart: number): boolean {
  return pos === lineStart || /\s/.test(state.sliceDoc(pos - 1, pos));
}

/** What a slash command starts with: "/" and the letters typed so far, right before the cursor. */
export const slashTrigger = /\/[A-Za-z]*$/;

/** The completion source for "/": `onCommand` receives the command and where the "/" stood. */
export function slashCompletions(onCommand: SlashCommandHandler): CompletionSource {
  return (context: CompletionContext): CompletionResult | null => {
    const typed = context.matchBefore(slashTrigger);
    if (!typed || !startsWord(context.state, typed.from, 0) || inCodeAt(context.state, typed.from)) return null;
    const query = typed.text.slice(1).toLowerCase();
    const options: Completion[] = slashCommands
      .filter((command) => command.id.startsWith(query))
      .map((command) => ({
        label: `/${command.id}`,
        detail: command.description,
        apply: (view: EditorView, _completion: Completion, from: number, to: number) => {
          view.dispatch({ changes: { from, to }, selection: EditorSelection.cursor(from), userEvent: "input" });
          onCommand(command.id, from);
        },
      }));
    if (options.length === 0) return null;
    return { from: typed.from, to: context.pos, options, filter: false };
  };
}

/**
 * A command typed in full right before an empty selection: "/file" or "/note" (any case) at
 * the line start or after white space, outside code.
 */
export function typedSlashCommand(view: EditorView): { command: SlashCommandId; from: number } | null {
  const { state } = view;
  const sel = state.selection.main;
  if (!sel.empty) return null;
  const line = state.doc.lineAt(sel.head);
  const match = /\/(file|note)$/i.exec(state.sliceDoc(line.from, sel.head));
  if (!match) return null;
  const from = sel.head - match[0].length;
  if (!startsWord(state, from, line.from) || inCodeAt(state, from)) return null;
  return { command: match[1]!.toLowerCase() as SlashCommandId, from };
}

/** Enter right after a typed command: removes it and starts the command. False when none was typed. */
export function startTypedSlashCommand(view: EditorView): boolean {
  const start = view.state.facet(slashCommandStart);
  const typed = start ? typedSlashCommand(view) : null;
  if (!start || !typed) return false;
  view.dispatch({
    changes: { from: typed.from, to: view.state.selection.main.head },
    selection: EditorSelection.cursor(typed.from),
    userEvent: "input",
  });
  start(typed.command, typed.from);
  return true;
}
