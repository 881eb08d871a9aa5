// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderView, type RenderedView } from "../testing/renderView";
import { emitPageEvent, pageEvent } from "../events/pageEvents";
import type { ChatMessage } from "./chatMessages";
import { initialChatState, type ChatState } from "./chatState";
import { TessaroChatView } from "./TessaroChat";
import { buttonNamed, click, labelled, press } from "./testing/domActions";

let view: RenderedView | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
  vi.useRealTimers();
});

const handlers = () => ({ onType: vi.fn(), onAsk: vi.fn(), onProvider: vi.fn(), onConnect: vi.fn() });

function show(changes: Partial<ChatState>, actions = handlers()) {
  view = renderView(<TessaroChatView state={{ ...initialChatState("codex"), ...changes }} {...actions} />);
  return actions;
}

const root = () => view!.container;
const box = () => labelled<HTMLTextAreaElement>(root(), "Pregunta sobre tus notas")!;
const ask = () => buttonNamed(root(), "Preguntar")!;
const message = (id: string, role: ChatMessage["role"], content: string): ChatMessage => ({
  id,
  role,
  content,
  created_at: new Date(2024, 2, 5, 9, 7).toISOString(),
});

describe("the question box", () => {
  it.each<[string, Partial<ChatState>, string, boolean, boolean]>([
    ["checking", {}, "Conectá ChatGPT para preguntar", true, true],
    [
      "not ready",
      { readiness: "falta", provider: "claude", question: "¿Algo?" },
      "Conectá Claude para preguntar",
      true,
      true,
    ],
    ["ready and empty", { readiness: "listo" }, "Preguntá sobre tus notas o enlaces…", false, true],
    ["ready with blanks", { readiness: "listo", question: "  " }, "Preguntá sobre tus notas o enlaces…", false, true],
    [
      "ready with a question",
      { readiness: "listo", question: "¿Algo?" },
      "Preguntá sobre tus notas o enlaces…",
      false,
      false,
    ],
    ["busy", { readiness: "listo", busy: true, question: "¿Otra?" }, "Preguntá sobre tus notas o enlaces…", true, true],
  ])("%s", (_case, state, placeholder, boxClosed, askDisabled) => {
    show(state);
    expect(box().placeholder).toBe(placeholder);
    expect(box().disabled).toBe(boxClosed);
    expect(ask().disabled).toBe(askDisabled);
    expect(box().maxLength).toBe(2_000);
  });

  it("asks on Enter, and Shift with Enter is a new line", () => {
    const actions = show({ readiness: "listo", question: "¿Algo?" });
    expect(press(box(), "Enter", { shiftKey: true })).toBe(true);
    expect(actions.onAsk).not.toHaveBeenCalled();
    expect(press(box(), "Enter")).toBe(false);
    click(ask());
    expect(actions.onAsk).toHaveBeenCalledTimes(2);
  });

  it("takes the focus 60 ms after the connector hands it back", () => {
    vi.useFakeTimers();
    show({ readiness: "listo" });
    act(() => emitPageEvent(pageEvent.chatFocus));
    act(() => void vi.advanceTimersByTime(59));
    expect(document.activeElement).not.toBe(box());
    act(() => void vi.advanceTimersByTime(1));
    expect(document.activeElement).toBe(box());
  });
});

describe("the head and the note", () => {
  it("offers Claude and ChatGPT in this order, the current one checked, neither while busy", () => {
    const actions = show({ provider: "claude", readiness: "listo" });
    const radios = Array.from(root().querySelectorAll<HTMLButtonElement>('[role="radio"]'));
    expect(radios.map((radio) => [radio.textContent, radio.getAttribute("aria-checked")])).toEqual([
      ["Claude", "true"],
      ["ChatGPT", "false"],
    ]);
    expect(labelled(root(), "IA del chat")).not.toBeNull();
    expect(labelled(root(), "Chat sobre tus notas")?.tagName).toBe("SECTION");
    expect(
      [".tessaro-chat-title", ".tessaro-chat-with"].map((part) => root().querySelector(part)?.textContent),
    ).toEqual(["Chat sobre tus notas", "con tu"]);
    click(radios[1]);
    expect(actions.onProvider).toHaveBeenCalledWith("codex");
    view!.unmount();
    show({ busy: true });
    expect(
      Array.from(root().querySelectorAll<HTMLButtonElement>('[role="radio"]')).every((radio) => radio.disabled),
    ).toBe(true);
  });

  it.each<[string, Partial<ChatState>, string | null]>([
    ["checking", {}, null],
    ["ready", { readiness: "listo" }, null],
    [
      "not ready without a note",
      { readiness: "falta" },
      "Para chatear con tus notas, conectá ChatGPT en esta computadora.Conectar ChatGPT",
    ],
    [
      "not ready with the native note",
      { readiness: "falta", provider: "claude", readinessNote: "Actualizá Claude." },
      "Actualizá Claude.Conectar Claude",
    ],
  ])("shows the connect note %s", (_case, state, note) => {
    const actions = show(state);
    const shown = root().querySelector(".tessaro-chat-note");
    expect(shown?.textContent ?? null).toBe(note);
    if (shown) {
      click(buttonNamed(shown, state.provider === "claude" ? "Conectar Claude" : "Conectar ChatGPT"));
      expect(actions.onConnect).toHaveBeenCalledTimes(1);
    }
  });
});

describe("the messages", () => {
  it("invites a question while there are none", () => {
    show({});
    expect(root().textContent).toContain("Preguntá algo sobre tus notas y enlaces.");
  });

  it("shows each message on its side with its time, the placeholder as a status and errors tinted", () => {
    const actions = show({
      provider: "claude",
      busy: true,
      messages: [
        message("a", "user", "¿Qué<br/>tengo?"),
        message("error-1", "assistant", "La IA tardó demasiado en responder. Volvé a intentarlo."),
        message("error-conectar-2", "assistant", "Para chatear con tus notas, conectá Claude en esta computadora."),
        message("pensando-3", "assistant", ""),
      ],
    });
    const bubbles = Array.from(root().querySelectorAll(".tessaro-chat-bubble"));
    expect(bubbles.map((bubble) => bubble.className.replace("tessaro-chat-bubble ", ""))).toEqual([
      "mine",
      "theirs error",
      "theirs error",
      "theirs thinking",
    ]);
    expect(bubbles[0]!.querySelector(".tessaro-chat-text")!.textContent).toBe("¿Qué\ntengo?");
    expect(bubbles[0]!.querySelector(".tessaro-chat-stamp")!.textContent.replace(/\s/g, " ")).toBe(
      "05 mar 2024 · 09:07 a. m.",
    );
    expect(buttonNamed(bubbles[1]!, "Conectar Claude")).toBeUndefined();
    click(buttonNamed(bubbles[2]!, "Conectar Claude"));
    expect(actions.onConnect).toHaveBeenCalledTimes(1);
    expect(bubbles[3]!.getAttribute("role")).toBe("status");
    expect(bubbles[3]!.textContent).toBe("Claude está pensando…");
    expect(root().querySelector('[role="log"]')?.getAttribute("aria-live")).toBe("polite");
  });
});
