// The notes chat's state as plain data, and every change of it as a pure step. The chat's hook
// runs the commands and the cloud calls and hands their answers here.
import type { AiProvider } from "./aiSettings";
import { chatMessageIds, questionLimit, splitConnectMarker, type ChatMessage } from "./chatMessages";

/** Whether the provider can answer: "revisando" until a check answers, "listo", "falta". */
export type Readiness = "revisando" | "listo" | "falta";

export interface ChatState {
  messages: ChatMessage[];
  question: string;
  busy: boolean;
  readiness: Readiness;
  /** The last negative answer without its marker; null when there is none. */
  readinessNote: string | null;
  provider: AiProvider;
}

export function initialChatState(provider: AiProvider): ChatState {
  return { messages: [], question: "", busy: false, readiness: "revisando", readinessNote: null, provider };
}

/** What a readiness answer means: null is ready; any text is not, and is the note. */
export function readinessOf(answer: string | null): { readiness: Readiness; readinessNote: string | null } {
  if (answer === null) return { readiness: "listo", readinessNote: null };
  return { readiness: "falta", readinessNote: splitConnectMarker(answer).text };
}

export type ChatAction =
  | { type: "historyLoaded"; messages: ChatMessage[] }
  | { type: "questionTyped"; text: string }
  /** A readiness check starts with the provider it read from the settings. */
  | { type: "checkStarted"; provider: AiProvider }
  | { type: "readinessAnswered"; answer: string | null }
  | { type: "providerSwitched"; provider: AiProvider }
  /** The question `question` went out at `t` (ISO `stamp`). */
  | { type: "questionSent"; t: number; stamp: string; question: string }
  | { type: "answered"; t: number; stamp: string; text: string }
  | { type: "questionFailed"; t: number; stamp: string; text: string }
  | { type: "questionEnded" };

const replacePlaceholder = (messages: readonly ChatMessage[], t: number, message: ChatMessage): ChatMessage[] =>
  messages.map((shown) => (shown.id === chatMessageIds.thinking(t) ? message : shown));

export function chatReducer(state: ChatState, action: ChatAction): ChatState {
  switch (action.type) {
    case "historyLoaded":
      return { ...state, messages: action.messages };
    case "questionTyped":
      return { ...state, question: action.text.slice(0, questionLimit) };
    case "checkStarted":
      return { ...state, provider: action.provider };
    case "readinessAnswered":
      return { ...state, ...readinessOf(action.answer) };
    case "providerSwitched":
      return { ...state, provider: action.provider, readiness: "revisando" };
    case "questionSent":
      return {
        ...state,
        question: "",
        busy: true,
        messages: [
          ...state.messages,
          { id: chatMessageIds.question(action.t), role: "user", content: action.question, created_at: action.stamp },
          { id: chatMessageIds.thinking(action.t), role: "assistant", content: "", created_at: action.stamp },
        ],
      };
    case "answered":
      return {
        ...state,
        messages: replacePlaceholder(state.messages, action.t, {
          id: chatMessageIds.answer(action.t),
          role: "assistant",
          content: action.text,
          created_at: action.stamp,
        }),
      };
    case "questionFailed": {
      const { text, connect } = splitConnectMarker(action.text);
      const error: ChatMessage = {
        id: connect ? chatMessageIds.connectError(action.t) : chatMessageIds.error(action.t),
        role: "assistant",
        content: text,
        created_at: action.stamp,
      };
      const messages = replacePlaceholder(state.messages, action.t, error);
      return connect ? { ...state, messages, readiness: "falta", readinessNote: text } : { ...state, messages };
    }
    case "questionEnded":
      return { ...state, busy: false };
  }
}

/** Whether the question box may send: a non-blank question, nothing under way, and ready. */
export function canAsk(state: ChatState): boolean {
  return state.question.trim() !== "" && !state.busy && state.readiness === "listo";
}
