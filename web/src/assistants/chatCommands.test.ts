// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { installFakeShell, type FakeAnswer, type FakeShell } from "../shell/fakeShell";
import { cancelChatQuestion, requestChatReadiness, sendChatQuestion, type ChatQuestion } from "./chatCommands";
import { CHAT_FAILED_TEXT } from "./chatMessages";

let shell: FakeShell | undefined;
afterEach(() => shell?.uninstall());

function native(answer: FakeAnswer): FakeShell {
  shell = installFakeShell(answer);
  return shell;
}

const question: ChatQuestion = {
  request: "pregunta-1-abc",
  provider: "claude",
  items: [{ kind: "note", content: "x" }],
  history: [{ role: "user", content: "antes" }],
  question: "¿Qué?",
  model: null,
};

describe("requestChatReadiness", () => {
  it.each<[string, () => unknown, string | null]>([
    ["ready", () => null, null],
    [
      "refused with a text",
      () => Promise.reject("conectar|Para chatear con tus notas, conectá Claude en esta computadora."),
      "conectar|Para chatear con tus notas, conectá Claude en esta computadora.",
    ],
    ["failing with an error", () => Promise.reject(new Error("broken pipe")), "broken pipe"],
  ])("answers for a provider %s", async (_case, answer, expected) => {
    const fake = native(() => answer());
    expect(await requestChatReadiness("claude")).toBe(expected);
    expect(fake.calls).toEqual([{ cmd: "editor_tessaro_chat_ready", args: { provider: "claude" } }]);
  });
});

describe("sendChatQuestion", () => {
  it("sends the six arguments and answers the text", async () => {
    const fake = native(() => "Dos notas");
    expect(await sendChatQuestion(question)).toBe("Dos notas");
    expect(fake.calls).toEqual([{ cmd: "editor_tessaro_chat", args: question }]);
  });

  it.each<[string, () => unknown, string]>([
    ["a refusal as it came", () => Promise.reject("Se canceló la pregunta."), "Se canceló la pregunta."],
    ["the failure sentence for an answer that is no text", () => null, CHAT_FAILED_TEXT],
    ["the failure sentence for an answer that is a record", () => ({ text: "x" }), CHAT_FAILED_TEXT],
  ])("rejects with %s", async (_case, answer, text) => {
    native(() => answer());
    await expect(sendChatQuestion(question)).rejects.toBe(text);
  });
});

describe("cancelChatQuestion", () => {
  it("sends the request id and drops a failure", async () => {
    const fake = native(() => Promise.reject("no"));
    cancelChatQuestion("pregunta-1-abc");
    await new Promise((done) => setTimeout(done, 0));
    expect(fake.calls).toEqual([{ cmd: "editor_tessaro_chat_cancel", args: { request: "pregunta-1-abc" } }]);
  });
});
