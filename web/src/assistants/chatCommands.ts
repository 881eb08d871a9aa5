// The native commands of the notes chat: whether the provider can answer, one question, and the
// cancel of a question under way.
import { callCommand } from "../shell/commands";
import type { AiProvider } from "./aiSettings";
import { CHAT_FAILED_TEXT, chatFailureText } from "./chatMessages";
import type { ChatItem, ChatTurn } from "./chatRecords";

/** The argument record of a question. */
export interface ChatQuestion {
  request: string;
  provider: AiProvider;
  items: ChatItem[];
  history: ChatTurn[];
  question: string;
  model: string | null;
}

/** Null when the provider can answer; otherwise the native sentence (possibly with its marker). */
export async function requestChatReadiness(provider: AiProvider): Promise<string | null> {
  try {
    await callCommand("editor_tessaro_chat_ready", { provider });
    return null;
  } catch (reason) {
    return chatFailureText(reason);
  }
}

/** The answer text; rejects with the sentence to show instead. */
export async function sendChatQuestion(question: ChatQuestion): Promise<string> {
  let answer: unknown;
  try {
    answer = await callCommand("editor_tessaro_chat", { ...question });
  } catch (reason) {
    throw chatFailureText(reason);
  }
  // The command answers a text; anything else is no answer the chat could show.
  if (typeof answer !== "string") throw CHAT_FAILED_TEXT;
  return answer;
}

/** Asks the native side to stop the question; a failure is of no use to anyone and is dropped. */
export function cancelChatQuestion(request: string): void {
  callCommand("editor_tessaro_chat_cancel", { request }).catch(() => {});
}
