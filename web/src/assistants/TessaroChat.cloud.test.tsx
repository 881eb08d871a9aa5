import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { emitPageEvent, onPageEvent, pageEvent } from "../events/pageEvents";
import { installFakeShell, type FakeShell } from "../shell/fakeShell";
import { renderView, type RenderedView } from "../testing/renderView";
import { AI_SETTINGS_KEY, loadAiSettings, __test } from "./aiSettings";
import type { CollectionIdentity, CollectionItem } from "./collectionItem";
import { listCollection } from "./collectionRpc";
import type { CloudAccess } from "./cloudAccess";
import { TessaroChat } from "./TessaroChat";
import { signedInTeacher, standin, useCollectionStandin } from "./testing/collectionStandin";
import { buttonNamed, click, labelled, press, type } from "./testing/domActions";
import { during, until, wait } from "./testing/waiting";

useCollectionStandin();

const keyMessage =
  "Este chat usa tu cuenta de ChatGPT. Tu ChatGPT está conectado con una llave que cobra aparte: conectalo con tu cuenta de ChatGPT.";
const updateMessage =
  "Actualizá Claude para usar este chat: la versión instalada no permite apagar sus herramientas, y sin eso no se usa con tus notas.";
const timeOut = "La IA tardó demasiado en responder. Volvé a intentarlo.";

/** An answer the test gives later: the command's promise and its two ends. */
interface Pending {
  args: Record<string, unknown>;
  answer(text: string): void;
  fail(text: string): void;
}

// The native side as a script: readiness per provider (null: ready; a text: the refusal), and
// every question kept pending until the test answers it.
let ready: Record<string, string | null>;
let questions: Pending[];
let shell: FakeShell;
let view: RenderedView | null = null;
let raised: { type: string; detail: unknown }[];

const recordEvent = (event: Event) => raised.push({ type: event.type, detail: (event as CustomEvent).detail });
const watched = [pageEvent.openAi, pageEvent.aiChanged, pageEvent.aiClose];
let stopWatching: Array<() => void> = [];

beforeEach(() => {
  ready = { codex: null, claude: null };
  questions = [];
  raised = [];
  shell = installFakeShell((cmd, args) => {
    if (cmd === "editor_tessaro_chat_ready") {
      const answer = ready[args.provider];
      return answer === null ? null : Promise.reject(answer);
    }
    if (cmd === "editor_tessaro_chat") {
      return new Promise((resolve, reject) => questions.push({ args, answer: resolve, fail: reject }));
    }
    return null;
  });
  stopWatching = watched.map((name) => onPageEvent(name, recordEvent));
});

afterEach(() => {
  view?.unmount();
  view = null;
  shell.uninstall();
  stopWatching.forEach((stop) => stop());
  vi.restoreAllMocks();
  __test.forgetUnsaved();
});

let cloud: CloudAccess;

async function signedIn(): Promise<CollectionIdentity> {
  const ana = await signedInTeacher();
  cloud = ana.cloud;
  return ana.owner;
}

function mount(owner: CollectionIdentity, items: readonly CollectionItem[] = []): void {
  view = renderView(<TessaroChat cloud={cloud} identity={owner} items={items} />);
}

const earlier = "¿Qué quedó de ayer?";

/**
 * Mounts over a stored conversation of one question and waits until it is shown and the box is
 * open: a history that arrives later replaces what is shown, so questions wait for it.
 */
async function mountOverHistory(owner: CollectionIdentity, items: readonly CollectionItem[] = []): Promise<void> {
  await standin.addChatMessage({
    teacherId: owner.userId,
    institutionId: owner.institutionId,
    role: "user",
    content: earlier,
  });
  mount(owner, items);
  await until(() => bubbles().includes(earlier), "the stored conversation");
  await isOpen();
}

const chat = () => view!.container;
const text = () => chat().textContent ?? "";
const box = () => labelled<HTMLTextAreaElement>(chat(), "Pregunta sobre tus notas")!;
const askButton = () => buttonNamed(chat(), "Preguntar")!;
const bubbles = () =>
  Array.from(chat().querySelectorAll(".tessaro-chat-bubble")).map(
    (node) => node.querySelector(".tessaro-chat-text")?.textContent ?? node.textContent,
  );
const readyChecks = () =>
  shell.calls.filter((call) => call.cmd === "editor_tessaro_chat_ready").map((call) => call.args.provider);
const storedMessages = async () =>
  (await during(standin.rows("notes_chat_messages"))).map((row) => [row.role, row.content]);
const isOpen = () => until(() => !box().disabled, "the question box to open");

async function ask(question: string): Promise<Pending> {
  const before = questions.length;
  type(box(), question);
  press(box(), "Enter");
  await until(() => questions.length === before + 1, "the question to reach the native side");
  return questions[before]!;
}

function answer(pending: Pending, how: "answer" | "fail", value: string) {
  act(() => pending[how](value));
}

// The plain events the chat hears.
function raise(
  name:
    typeof pageEvent.focusReturn | typeof pageEvent.aiChanged | typeof pageEvent.aiStatus | typeof pageEvent.chatFocus,
) {
  act(() => emitPageEvent(name));
}

describe("opening the chat", () => {
  it("shows the stored conversation oldest first and opens the box once the provider is ready", async () => {
    const owner = await signedIn();
    const mine = { teacherId: owner.userId, institutionId: owner.institutionId };
    await standin.addChatMessage({
      ...mine,
      role: "assistant",
      content: "Tenés dos<br>notas",
      createdAt: "2024-01-01T10:01:00Z",
    });
    await standin.addChatMessage({ ...mine, role: "user", content: "¿Qué tengo?", createdAt: "2024-01-01T10:00:00Z" });
    mount(owner);
    expect(box().disabled).toBe(true);
    expect(box().placeholder).toBe("Conectá ChatGPT para preguntar");
    await until(() => bubbles().length === 2, "the history");
    expect(bubbles()).toEqual(["¿Qué tengo?", "Tenés dos\nnotas"]);
    await isOpen();
    expect(box().placeholder).toBe("Preguntá sobre tus notas o enlaces…");
    expect(readyChecks()).toEqual(["codex"]);
  });

  it("says what to ask while there is nothing, and goes on empty when the history cannot be read", async () => {
    const owner = await signedIn();
    await standin.fault({
      path: "/rest/v1/notes_chat_messages",
      method: "GET",
      status: 500,
      body: { message: "caído" },
    });
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    mount(owner);
    await until(() => errors.mock.calls.length > 0, "the logged failure");
    expect(errors).toHaveBeenCalledWith("Tessaro: no se pudo leer el chat:", expect.anything());
    expect(text()).toContain("Preguntá algo sobre tus notas y enlaces.");
    await isOpen();
  });

  it("keeps the box closed with the account's sentence and a connect button that opens the connector", async () => {
    const owner = await signedIn();
    ready.codex = `conectar|${keyMessage}`;
    mount(owner);
    await until(() => text().includes(keyMessage), "the readiness note");
    expect(text()).not.toContain("conectar|");
    expect(box().disabled).toBe(true);
    click(buttonNamed(chat(), "Conectar ChatGPT"));
    expect(raised).toEqual([{ type: pageEvent.openAi, detail: "codex" }]);
  });

  it("reopens once a later check answers ready and closes a connector it opened", async () => {
    const owner = await signedIn();
    ready.codex = "conectar|Para chatear con tus notas, conectá ChatGPT en esta computadora.";
    mount(owner);
    await until(() => buttonNamed(chat(), "Conectar ChatGPT") !== undefined, "the connect button");
    ready.codex = null;
    raise(pageEvent.focusReturn);
    await isOpen();
    expect(buttonNamed(chat(), "Conectar ChatGPT")).toBeUndefined();
    expect(raised).toEqual([{ type: pageEvent.aiClose, detail: null }]);
    // Ready again stays ready: nothing more to close.
    raise(pageEvent.aiChanged);
    await wait(50);
    expect(raised.filter((event) => event.type === pageEvent.aiClose)).toHaveLength(1);
  });

  it("heeds only the latest of overlapping checks", async () => {
    const owner = await signedIn();
    let release: (() => void) | undefined;
    shell.uninstall();
    shell = installFakeShell((cmd) => {
      if (cmd !== "editor_tessaro_chat_ready") return null;
      // The first check answers late with a refusal; the next one at once.
      if (release === undefined) return new Promise((_, reject) => (release = () => reject(timeOut)));
      return null;
    });
    mount(owner);
    await until(() => release !== undefined, "the first check");
    raise(pageEvent.aiStatus);
    await isOpen();
    act(() => release!());
    await wait(50);
    expect(box().disabled).toBe(false);
    expect(text()).not.toContain(timeOut);
  });
});

describe("a question", () => {
  it("sends the whole collection and stores the question before its answer", async () => {
    const owner = await signedIn();
    await standin.addCollectionItem({
      ...owner,
      content: "Reunión el lunes",
      tags: ["clase"],
      createdAt: "2024-02-01T00:00:00Z",
    });
    await standin.addCollectionItem({
      ...owner,
      kind: "link",
      url: "https://ejemplo.org",
      createdAt: "2024-01-01T00:00:00Z",
    });
    const items = await listCollection(cloud, owner);
    localStorage.setItem(
      AI_SETTINGS_KEY,
      JSON.stringify({ provider: "codex", models: { codex: { mode: "custom", name: " gpt-5 " } } }),
    );
    await mountOverHistory(owner, items);

    const pending = await ask("  ¿Qué tengo el lunes?  ");
    expect(box().value).toBe("");
    expect(box().disabled).toBe(true);
    expect(chat().querySelector('[role="status"]')?.textContent).toBe("ChatGPT está pensando…");
    expect(pending.args).toEqual({
      request: expect.stringMatching(/^pregunta-\d+-[0-9a-z]{0,6}$/),
      provider: "codex",
      items: [
        expect.objectContaining({
          kind: "note",
          content: "Reunión el lunes",
          tags: ["clase"],
          isTask: false,
          createdAt: items[0]!.created_at,
        }),
        expect.objectContaining({ kind: "link", content: null, url: "https://ejemplo.org", tags: [] }),
      ],
      history: [{ role: "user", content: earlier }],
      question: "¿Qué tengo el lunes?",
      model: "gpt-5",
    });

    answer(pending, "answer", "Una reunión<br>a las 10");
    await until(() => !box().disabled, "the box to open again");
    expect(bubbles()).toEqual([earlier, "¿Qué tengo el lunes?", "Una reunión\na las 10"]);
    await until(async () => (await storedMessages()).length === 3, "both messages stored");
    expect(await storedMessages()).toEqual([
      ["user", earlier],
      ["user", "¿Qué tengo el lunes?"],
      ["assistant", "Una reunión<br>a las 10"],
    ]);
  });

  it("sends the earlier turns without the error bubble that stood between them", async () => {
    const owner = await signedIn();
    await mountOverHistory(owner);
    answer(await ask("primera"), "answer", "respuesta uno");
    await isOpen();
    const second = await ask("segunda");
    answer(second, "fail", timeOut);
    await until(() => bubbles().includes(timeOut), "the error bubble");
    // A time-out leaves the box open for another try.
    await isOpen();
    const third = await ask("tercera");
    expect(third.args.history).toEqual([
      { role: "user", content: earlier },
      { role: "user", content: "primera" },
      { role: "assistant", content: "respuesta uno" },
      { role: "user", content: "segunda" },
    ]);
    expect(chat().querySelector(".tessaro-chat-bubble.error")?.textContent).toContain(timeOut);
    answer(third, "answer", "tres");
    await until(async () => (await storedMessages()).length === 6, "the stored turns");
    // In the order they were said; the error was never stored.
    expect((await storedMessages()).map(([, content]) => content)).toEqual([
      earlier,
      "primera",
      "respuesta uno",
      "segunda",
      "tercera",
      "tres",
    ]);
  });

  it("closes the box on the update sentence, with a connect button in its bubble", async () => {
    const owner = await signedIn();
    localStorage.setItem(AI_SETTINGS_KEY, JSON.stringify({ provider: "claude" }));
    await mountOverHistory(owner);
    answer(await ask("¿Algo?"), "fail", `conectar|${updateMessage}`);
    await until(() => bubbles().includes(updateMessage), "the update bubble");
    const bubble = chat().querySelector(".tessaro-chat-bubble.error")!;
    click(buttonNamed(bubble, "Conectar Claude"));
    expect(raised).toContainEqual({ type: pageEvent.openAi, detail: "claude" });
    expect(box().disabled).toBe(true);
    // The note above repeats the sentence with its own connect button.
    expect(chat().querySelector(".tessaro-chat-note")?.textContent).toContain(updateMessage);
  });

  it("sends nothing for a question of blanks and keeps it in the box", async () => {
    const owner = await signedIn();
    await mountOverHistory(owner);
    type(box(), "   \n ");
    expect(askButton().disabled).toBe(true);
    press(box(), "Enter");
    click(askButton());
    await wait(50);
    expect(questions).toEqual([]);
    expect(box().value).toBe("   \n ");
  });

  it("lets the provider switch only between questions, and stores it for the connector", async () => {
    const owner = await signedIn();
    await mountOverHistory(owner);
    const pending = await ask("¿Algo?");
    const claude = buttonNamed(chat(), "Claude")!;
    expect(claude.disabled).toBe(true);
    answer(pending, "answer", "nada");
    await isOpen();
    raised = [];
    click(buttonNamed(chat(), "Claude"));
    expect(loadAiSettings().provider).toBe("claude");
    expect(raised).toEqual([{ type: pageEvent.aiChanged, detail: null }]);
    await until(() => readyChecks().at(-1) === "claude", "a check of the new provider");
    await isOpen();
    expect(buttonNamed(chat(), "Claude")!.getAttribute("aria-checked")).toBe("true");
    expect(Array.from(chat().querySelectorAll('[role="radio"]')).map((radio) => radio.textContent)).toEqual([
      "Claude",
      "ChatGPT",
    ]);
  });

  it("switches the provider for this page when storage refuses to keep it", async () => {
    const owner = await signedIn();
    await mountOverHistory(owner);
    const setItem = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(function (this: Storage, key: string, value: string) {
      if (key === AI_SETTINGS_KEY) throw new DOMException("full", "QuotaExceededError");
      setItem.call(this, key, value);
    });
    vi.spyOn(console, "warn").mockImplementation(() => {});
    raised = [];
    click(buttonNamed(chat(), "Claude"));
    expect(raised).toEqual([{ type: pageEvent.aiChanged, detail: null }]);
    await until(() => readyChecks().at(-1) === "claude", "a check of the new provider");
    await isOpen();
    expect(buttonNamed(chat(), "Claude")!.getAttribute("aria-checked")).toBe("true");
  });

  it("cancels a question still thinking when the view goes away; the question stays stored, no answer is", async () => {
    const owner = await signedIn();
    await mountOverHistory(owner);
    const pending = await ask("¿Tarda?");
    await until(async () => (await storedMessages()).length === 2, "the stored question");
    view!.unmount();
    view = null;
    const cancels = shell.calls.filter((call) => call.cmd === "editor_tessaro_chat_cancel");
    expect(cancels).toEqual([{ cmd: "editor_tessaro_chat_cancel", args: { request: pending.args.request } }]);
    pending.answer("llegó tarde");
    await wait(200);
    expect(await storedMessages()).toEqual([
      ["user", earlier],
      ["user", "¿Tarda?"],
    ]);
  });

  it("goes on when the question cannot be stored", async () => {
    const owner = await signedIn();
    await mountOverHistory(owner);
    await during(
      standin.fault({ path: "/rest/v1/notes_chat_messages", method: "POST", status: 500, body: { message: "caído" } }),
    );
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    answer(await ask("¿Algo?"), "answer", "sí");
    await until(() => errors.mock.calls.length === 2, "both failures logged");
    expect(errors.mock.calls.map(([prefix]) => prefix)).toEqual([
      "Tessaro: no se pudo guardar la pregunta:",
      "Tessaro: no se pudo guardar la respuesta:",
    ]);
    expect(bubbles()).toEqual([earlier, "¿Algo?", "sí"]);
  });

  it("takes the focus the connector hands back, a little later", async () => {
    const owner = await signedIn();
    await mountOverHistory(owner);
    raise(pageEvent.chatFocus);
    expect(document.activeElement).not.toBe(box());
    await until(() => document.activeElement === box(), "the focus in the question box", 1000);
  });
});
