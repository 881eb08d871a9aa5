// The notes chat's messages and the rules around a question: the ids the view gives its
// messages, the request id, the history sent along, the model asked for, and the answer texts.
import type { AiProvider, AiSettings } from "./aiSettings";
import { chatTurnOf, type ChatTurn } from "./chatRecords";

/** One message as the view holds it; the keys are the cloud table's. */
export interface ChatMessage {
  id: string;
  role: "user" | "assistant";
  content: string;
  /** ISO 8601. */
  created_at: string;
}

/** The start of a native sentence that the person can act on by connecting or updating the tool. */
const connectMarker = "conectar|";

export const CHAT_FAILED_TEXT = "La IA no pudo responder. Volvé a intentarlo; tus notas no cambiaron.";

export const questionLimit = 2_000;
/** Delay before the question box takes the focus the connector hands back. */
export const chatFocusDelayMs = 60;

/** Ids of the messages made in the view, from the moment `t` the question was sent. */
export const chatMessageIds = {
  question: (t: number) => `persona-${t}`,
  thinking: (t: number) => `pensando-${t}`,
  answer: (t: number) => `respuesta-${t}`,
  error: (t: number) => `error-${t}`,
  connectError: (t: number) => `error-conectar-${t}`,
} as const;

export const isThinking = (message: ChatMessage) => message.id.startsWith("pensando-");
export const isError = (message: ChatMessage) => message.id.startsWith("error-");
export const asksToConnect = (message: ChatMessage) => message.id.startsWith("error-conectar-");

/** "pregunta-", the time, "-" and up to six base-36 digits of the random number's fraction. */
export function makeRequestId(t: number, random: number = Math.random()): string {
  return `pregunta-${t}-${random.toString(36).slice(2, 8)}`;
}

/** The earlier turns to send: every message shown except the error bubbles, in display order. */
export function chatHistory(messages: readonly ChatMessage[]): ChatTurn[] {
  return messages.filter((message) => !isError(message)).map(chatTurnOf);
}

/** The custom model of the provider when one is chosen and named, trimmed; otherwise none. */
export function chatModel(settings: AiSettings, provider: AiProvider): string | null {
  const choice = settings.models[provider];
  const name = choice.name.trim();
  return choice.mode === "custom" && name !== "" ? name : null;
}

/** The text of a failed call: a text as it came, anything else the failure sentence. */
export function chatFailureText(reason: unknown): string {
  return typeof reason === "string" ? reason : CHAT_FAILED_TEXT;
}

/** A native sentence without its marker, and whether the marker was there. */
export function splitConnectMarker(text: string): { text: string; connect: boolean } {
  return text.startsWith(connectMarker)
    ? { text: text.slice(connectMarker.length), connect: true }
    : { text, connect: false };
}

export const chatTexts = {
  region: "Chat sobre tus notas",
  title: "Chat sobre tus notas",
  withYour: "con tu",
  providerGroup: "IA del chat",
  empty: "Preguntá algo sobre tus notas y enlaces.",
  questionLabel: "Pregunta sobre tus notas",
  readyPlaceholder: "Preguntá sobre tus notas o enlaces…",
  ask: "Preguntar",
  connectPlaceholder: (name: string) => `Conectá ${name} para preguntar`,
  connectNote: (name: string) => `Para chatear con tus notas, conectá ${name} en esta computadora.`,
  connect: (name: string) => `Conectar ${name}`,
  thinking: (name: string) => `${name} está pensando…`,
} as const;

/** The providers' buttons, in the order shown. */
export const chatProviders: readonly { id: AiProvider; name: string }[] = [
  { id: "claude", name: "Claude" },
  { id: "codex", name: "ChatGPT" },
];
