// The window events through which the connector and the notes chat talk to each other.
import type { AiProvider } from "./aiSettings";

/** Raised on every settings change; listeners read the settings again from storage. */
export const AI_CHANGED_EVENT = "editor-ai-changed";
/** Raised after every status check that answered. */
export const AI_STATUS_EVENT = "editor-ai-status";
/** Raised by the chat to open the connector on a provider (detail "codex" or "claude"). */
export const OPEN_AI_EVENT = "editor-open-ai";
/** Raised by the chat when it turned ready; closes a connector the chat opened. */
export const AI_CLOSE_EVENT = "editor-ai-close";
/** Raised by the connector to hand the focus back to the chat's question box. */
export const CHAT_FOCUS_EVENT = "editor-tessaro-chat-focus";

export function raise(event: string, detail?: unknown): void {
  window.dispatchEvent(new CustomEvent(event, { detail }));
}

/** The provider an `editor-open-ai` event names, or null for any other detail. */
export function providerOfOpenEvent(event: Event): AiProvider | null {
  const detail = (event as CustomEvent<unknown>).detail;
  return detail === "codex" || detail === "claude" ? detail : null;
}
