// Ctrl- or Cmd-click on a Markdown link opens its target: a note in the store, any other file
// with the system's application. Only inside the desktop shell, where files can be reached.
import { syntaxTree } from "@codemirror/language";
import { EditorView } from "@codemirror/view";
import type { Extension } from "@codemirror/state";
import { decodeLinkDestination, resolveLinkTarget } from "../../documents/noteLinks";
import { isNotePath } from "../../documents/notePaths";
import { openErrorSentence } from "./linkOpenErrors";

/** What opening a link needs from the page. */
export interface LinkOpener {
  /** Whether the page runs inside the desktop shell, as the frame found. */
  inShell(): boolean;
  /** The path of the note shown, or null. */
  notePath(): string | null;
  linkTargetExists(path: string): Promise<boolean>;
  openPath(path: string): Promise<void>;
  openWithSystem(path: string): Promise<void>;
  notify(message: string): void;
}

/** The resolved target of the link under `pos`, or null. */
export function linkTargetAt(view: EditorView, pos: number, notePath: string | null): string | null {
  for (
    let node: ReturnType<ReturnType<typeof syntaxTree>["resolveInner"]> | null = syntaxTree(view.state).resolveInner(
      pos,
      -1,
    );
    node;
    node = node.parent
  ) {
    if (node.name !== "Link") continue;
    const url = node.getChild("URL");
    if (!url || notePath === null) return null;
    return resolveLinkTarget(notePath, decodeLinkDestination(view.state.sliceDoc(url.from, url.to)));
  }
  return null;
}

/** Opens a resolved link target; a failure becomes a notice. */
export async function openLinkTarget(
  target: string,
  opener: Pick<LinkOpener, "linkTargetExists" | "openPath" | "openWithSystem" | "notify">,
): Promise<void> {
  try {
    if (!(await opener.linkTargetExists(target))) throw new Error("No encontré el archivo enlazado.");
    if (isNotePath(target)) await opener.openPath(target);
    else await opener.openWithSystem(target);
  } catch (error) {
    opener.notify(openErrorSentence(error, target));
  }
}

/** The click handler that opens links with Ctrl or Cmd held. */
export function linkClick(opener: LinkOpener): Extension {
  return EditorView.domEventHandlers({
    click(event, view) {
      if (!(event.ctrlKey || event.metaKey) || !opener.inShell()) return false;
      const pos = view.posAtCoords({ x: event.clientX, y: event.clientY });
      if (pos === null) return false;
      const target = linkTargetAt(view, pos, opener.notePath());
      if (target === null) return false;
      event.preventDefault();
      void openLinkTarget(target, opener);
      return true;
    },
  });
}
