import { describe, expect, it } from "vitest";
import { canAsk, chatReducer, initialChatState, readinessOf, type ChatAction, type ChatState } from "./chatState";

const run = (state: ChatState, ...actions: ChatAction[]) => actions.reduce(chatReducer, state);
const ready = run(initialChatState("codex"), { type: "readinessAnswered", answer: null });
const sent = run(
  ready,
  { type: "questionTyped", text: "  ¿Qué tengo?  " },
  { type: "questionSent", t: 7, stamp: "2024-01-01T00:00:00.007Z", question: "¿Qué tengo?" },
);

describe("readiness", () => {
  it.each<[string | null, ReturnType<typeof readinessOf>]>([
    [null, { readiness: "listo", readinessNote: null }],
    [
      "conectar|Este chat usa tu cuenta de ChatGPT. Tu ChatGPT está conectado con una llave que cobra aparte: conectalo con tu cuenta de ChatGPT.",
      {
        readiness: "falta",
        readinessNote:
          "Este chat usa tu cuenta de ChatGPT. Tu ChatGPT está conectado con una llave que cobra aparte: conectalo con tu cuenta de ChatGPT.",
      },
    ],
    [
      "La IA no pudo responder. Volvé a intentarlo; tus notas no cambiaron.",
      { readiness: "falta", readinessNote: "La IA no pudo responder. Volvé a intentarlo; tus notas no cambiaron." },
    ],
    ["", { readiness: "falta", readinessNote: "" }],
  ])("an answer %j", (answer, expected) => {
    expect(readinessOf(answer)).toEqual(expected);
  });

  it("starts as checking and checks again after a provider switch", () => {
    expect(initialChatState("claude")).toMatchObject({ readiness: "revisando", provider: "claude" });
    expect(run(ready, { type: "providerSwitched", provider: "claude" })).toMatchObject({
      readiness: "revisando",
      provider: "claude",
    });
  });
});

describe("a question", () => {
  it.each<[string, Partial<ChatState>, boolean]>([
    ["a question when ready", { question: "¿Qué?" }, true],
    ["only blanks", { question: "  \n " }, false],
    ["while one is under way", { question: "¿Qué?", busy: true }, false],
    ["while checking", { question: "¿Qué?", readiness: "revisando" }, false],
    ["when not ready", { question: "¿Qué?", readiness: "falta" }, false],
  ])("may go out with %s: %s", (_case, state, expected) => {
    expect(canAsk({ ...ready, ...state })).toBe(expected);
  });

  it("keeps at most 2,000 characters in the box", () => {
    expect(run(ready, { type: "questionTyped", text: "x".repeat(2_100) }).question).toHaveLength(2_000);
  });

  it("adds the question and the placeholder, empties the box and is busy", () => {
    expect(sent).toMatchObject({
      question: "",
      busy: true,
      messages: [
        { id: "persona-7", role: "user", content: "¿Qué tengo?", created_at: "2024-01-01T00:00:00.007Z" },
        { id: "pensando-7", role: "assistant", content: "", created_at: "2024-01-01T00:00:00.007Z" },
      ],
    });
  });

  it("puts the answer in the placeholder's place", () => {
    const answered = run(
      sent,
      { type: "answered", t: 7, stamp: "2024-01-01T00:00:05Z", text: "Dos notas" },
      { type: "questionEnded" },
    );
    expect(answered.busy).toBe(false);
    expect(answered.messages.map((message) => [message.id, message.content, message.created_at])).toEqual([
      ["persona-7", "¿Qué tengo?", "2024-01-01T00:00:00.007Z"],
      ["respuesta-7", "Dos notas", "2024-01-01T00:00:05Z"],
    ]);
  });

  it("shows a failure with the marker as a connect error and closes the box", () => {
    const failed = run(sent, {
      type: "questionFailed",
      t: 7,
      stamp: "2024-01-01T00:00:05Z",
      text: "conectar|Actualizá Claude para usar este chat: la versión instalada no permite apagar sus herramientas, y sin eso no se usa con tus notas.",
    });
    const note =
      "Actualizá Claude para usar este chat: la versión instalada no permite apagar sus herramientas, y sin eso no se usa con tus notas.";
    expect(failed).toMatchObject({ readiness: "falta", readinessNote: note });
    expect(failed.messages[1]).toEqual({
      id: "error-conectar-7",
      role: "assistant",
      content: note,
      created_at: "2024-01-01T00:00:05Z",
    });
  });

  it("shows any other failure as an error and leaves the box open", () => {
    const failed = run(sent, {
      type: "questionFailed",
      t: 7,
      stamp: "s",
      text: "La IA tardó demasiado en responder. Volvé a intentarlo.",
    });
    expect(failed).toMatchObject({ readiness: "listo", readinessNote: null });
    expect(failed.messages[1]).toMatchObject({
      id: "error-7",
      content: "La IA tardó demasiado en responder. Volvé a intentarlo.",
    });
  });

  it("lets the history replace what is shown", () => {
    const history = [{ id: "h1", role: "user" as const, content: "antes", created_at: "2023-01-01T00:00:00Z" }];
    expect(run(sent, { type: "historyLoaded", messages: history }).messages).toEqual(history);
  });
});
