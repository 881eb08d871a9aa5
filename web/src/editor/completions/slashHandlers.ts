// What the slash dialog's buttons do: attach files to the note, or link another note, writing the
// links where the command was given. The note may change while a dialog is open or a save runs,
// so it is tested before saving and again before the links go in; the place is read only then,
// since the host moves it along with changes the store makes to the note meanwhile.
import { EditorSelection } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import type { AttachableFile } from "../../documents/attachments";
import type { EditorStoreApi } from "../../documents/editorState";
import { markdownLinkFor } from "../../documents/noteLinks";
import { baseName, isNotePath } from "../../documents/notePaths";
import { pillAt } from "../lines";

/** The note and position at which a slash command was given. */
export interface SlashCommandContext {
  tabId: string;
  position: number;
}

/** What the handlers need of the host. */
export interface SlashEnvironment {
  store: EditorStoreApi;
  view(): EditorView | null;
  context(): SlashCommandContext | null;
  /** Whether the page runs inside the desktop shell, as the frame found. */
  inShell(): boolean;
  linkTargetExists(path: string): Promise<boolean>;
}

const reopenSentence = "Volvé a abrir el comando en la nota actual.";

function stillCurrent(env: SlashEnvironment, context: SlashCommandContext): EditorView {
  const view = env.view();
  if (!view || env.store.getState().activeTabId !== context.tabId) throw new Error(reopenSentence);
  return view;
}

// The note the command was given in, saved first when it has no path yet.
async function readyNote(env: SlashEnvironment): Promise<{ tabId: string; path: string }> {
  const context = env.context();
  if (!context) throw new Error("No encontré la nota actual.");
  stillCurrent(env, context);
  const state = env.store.getState();
  let path = state.activeTab()?.path ?? null;
  if (path === null) {
    await state.saveTab(context.tabId, { create: true, ask: true });
    stillCurrent(env, context);
    path = env.store.getState().activeTab()?.path ?? null;
  }
  if (path === null) throw new Error("Guardá esta nota primero para poder enlazar archivos.");
  return { tabId: context.tabId, path };
}

/**
 * Writes the links at the pending command's position in the note `tabId`: on lines of their own
 * (inside a pill each with the pill's body prefix), with a blank on a side where the text does not
 * already have one.
 */
function insertSlashLinks(env: SlashEnvironment, tabId: string, links: readonly string[]): void {
  const context = env.context();
  if (!context || context.tabId !== tabId) throw new Error(reopenSentence);
  const view = stillCurrent(env, context);
  const { state } = view;
  const at = Math.min(context.position, state.doc.length);
  const pill = pillAt(state, state.doc.lineAt(at).number);
  let insert = links.join(pill ? "\n" + pill.bodyPrefix : "\n");
  if (at > 0 && !/\s/.test(state.sliceDoc(at - 1, at))) insert = " " + insert;
  if (at < state.doc.length && !/\s/.test(state.sliceDoc(at, at + 1))) insert += " ";
  view.dispatch({
    changes: { from: at, insert },
    selection: EditorSelection.cursor(at + insert.length),
    userEvent: "input",
  });
}

/** Attaches the files to the note and links each of them. */
export async function attachFromSlash(env: SlashEnvironment, files: readonly AttachableFile[]): Promise<void> {
  const { tabId, path } = await readyNote(env);
  const written = await env.store.files.attachFiles(path, files);
  insertSlashLinks(
    env,
    tabId,
    written.map((file) => markdownLinkFor(path, file.path, file.name)),
  );
}

/** Links another note. */
export async function linkNoteFromSlash(env: SlashEnvironment, target: string): Promise<void> {
  const { tabId, path } = await readyNote(env);
  if (target === path) throw new Error("Elegí otra nota.");
  if (!isNotePath(target)) throw new Error("Elegí una nota .md, .markdown o .txt.");
  if (env.inShell() && !(await env.linkTargetExists(target).catch(() => false)))
    throw new Error("No encontré esa nota en el disco.");
  insertSlashLinks(env, tabId, [markdownLinkFor(path, target, baseName(target))]);
}
