import { describe, expect, it } from "vitest";
import { DEFAULT_AI_SETTINGS, type AiSettings } from "./aiSettings";
import {
  CHAT_FAILED_TEXT,
  chatFailureText,
  chatHistory,
  chatModel,
  makeRequestId,
  splitConnectMarker,
  type ChatMessage,
} from "./chatMessages";

describe("makeRequestId", () => {
  it.each([
    [0.123456789, /^pregunta-1700000000000-[0-9a-z]{6}$/],
    [0.5, /^pregunta-1700000000000-i$/],
    [0, /^pregunta-1700000000000-$/],
  ])("takes up to six base-36 digits of %f", (random, pattern) => {
    expect(makeRequestId(1_700_000_000_000, random)).toMatch(pattern);
  });

  it("stays within the 80 bytes the native side takes", () => {
    expect(new TextEncoder().encode(makeRequestId(Date.now())).length).toBeLessThanOrEqual(80);
  });
});

describe("chatHistory", () => {
  const message = (id: string, role: ChatMessage["role"], content: string): ChatMessage => ({
    id,
    role,
    content,
    created_at: "2024-01-01T00:00:00Z",
  });

  it("keeps the shown order, leaves out every error bubble and turns line-break tags into newlines", () => {
    const messages = [
      message("a1", "user", "¿Qué tengo?"),
      message("a2", "assistant", "Dos notas<br>y un enlace"),
      message("persona-1", "user", "¿Y mañana?"),
      message("error-1", "assistant", "La IA tardó demasiado en responder. Volvé a intentarlo."),
      message("persona-2", "user", "¿Y hoy?"),
      message("error-conectar-2", "assistant", "Actualizá Claude para usar este chat"),
      message("respuesta-3", "assistant", "Nada"),
    ];
    expect(chatHistory(messages)).toEqual([
      { role: "user", content: "¿Qué tengo?" },
      { role: "assistant", content: "Dos notas\ny un enlace" },
      { role: "user", content: "¿Y mañana?" },
      { role: "user", content: "¿Y hoy?" },
      { role: "assistant", content: "Nada" },
    ]);
  });
});

describe("chatModel", () => {
  const withClaude = (mode: "default" | "custom", name: string): AiSettings => ({
    ...DEFAULT_AI_SETTINGS,
    models: { ...DEFAULT_AI_SETTINGS.models, claude: { mode, name } },
  });

  it.each<[string, AiSettings, string | null]>([
    ["a custom name, trimmed", withClaude("custom", "  claude-sonnet "), "claude-sonnet"],
    ["a blank custom name", withClaude("custom", "   "), null],
    ["a name kept under the default mode", withClaude("default", "claude-sonnet"), null],
    ["the defaults", DEFAULT_AI_SETTINGS, null],
  ])("asks claude for %s", (_case, settings, model) => {
    expect(chatModel(settings, "claude")).toBe(model);
  });

  it("reads the provider's own choice", () => {
    expect(chatModel(withClaude("custom", "claude-sonnet"), "codex")).toBeNull();
  });
});

describe("answer texts", () => {
  it.each([
    [
      "conectar|Para chatear con tus notas, conectá ChatGPT en esta computadora.",
      "Para chatear con tus notas, conectá ChatGPT en esta computadora.",
      true,
    ],
    ["Se canceló la pregunta.", "Se canceló la pregunta.", false],
    ["conectar|", "", true],
    ["xconectar|algo", "xconectar|algo", false],
  ])("splits %j", (text, rest, connect) => {
    expect(splitConnectMarker(text)).toEqual({ text: rest, connect });
  });

  it("keeps a text of a rejection and stands in the failure sentence for anything else", () => {
    expect(chatFailureText("La IA tardó demasiado en responder. Volvé a intentarlo.")).toBe(
      "La IA tardó demasiado en responder. Volvé a intentarlo.",
    );
    for (const reason of [new Error("x"), undefined, null, 42, { message: "x" }]) {
      expect(chatFailureText(reason)).toBe(CHAT_FAILED_TEXT);
    }
  });
});
