// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { emitPageEvent, onPageEvent, pageEvent, type PageEventName } from "../events/pageEvents";
import type { CommandName } from "../shell/commandTable";
import { installFakeShell, type FakeShell } from "../shell/fakeShell";
import { AiConnector, loadAiConnectorPopover } from "./AiConnector";
import {
  outsideShellAiCommands,
  shellAiCommands,
  type AiCommands,
  type LoginState,
  type ProviderStatus,
} from "./aiCommands";
import { AI_SETTINGS_KEY, loadAiSettings, __test } from "./aiSettings";

// The views that load on first draw are loaded ahead: these tests watch what they do once drawn.
beforeAll(() => loadAiConnectorPopover());

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean | undefined;
}

// The native side as a script: the status per provider (a value, or a function that may
// answer later or fail) and the sign-in state, read at each call.
interface Native {
  status?: (provider: string) => unknown;
  login?: () => unknown;
}

const signedIn = (provider: string, version = "1.0"): ProviderStatus => ({
  provider,
  installed: true,
  authenticated: true,
  version,
  message: "Conectado en esta computadora",
});
const signedOut = (provider: string): ProviderStatus => ({
  provider,
  installed: true,
  authenticated: false,
  version: "1.0",
  message: "Falta conectar la cuenta",
});
const idle: LoginState = { active: false, provider: "", needsCode: false, loginUrl: "", codeRejected: false };
const running = (provider: string, changes: Partial<LoginState> = {}): LoginState => ({
  active: true,
  provider,
  needsCode: provider === "claude",
  loginUrl: "https://auth.example/x",
  codeRejected: false,
  ...changes,
});

let shell: FakeShell | undefined;
let root: Root | undefined;
let container: HTMLElement | undefined;

function native(script: Native): FakeShell {
  shell = installFakeShell((cmd, args) => {
    if (cmd === "editor_ai_status") return (script.status ?? signedOut)(args.provider);
    if (cmd === "editor_ai_login_state") return (script.login ?? (() => idle))();
    return null;
  });
  return shell;
}

/** Draws the connector over the shell's commands unless given others. */
function mount(commands: AiCommands = shellAiCommands) {
  globalThis.IS_REACT_ACT_ENVIRONMENT = true;
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  act(() => root?.render(<AiConnector commands={commands} />));
}

async function settle(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

const text = () => container?.textContent ?? "";
const buttons = () => Array.from(document.querySelectorAll("button"));
const button = (label: string) => buttons().find((b) => b.textContent === label);
const trigger = () => document.querySelector('[aria-label="Configurar IA local"]') as HTMLButtonElement;
const sent = (cmd: CommandName) => shell?.calls.filter((call) => call.cmd === cmd) ?? [];

async function click(element: Element | undefined) {
  expect(element).toBeTruthy();
  await act(async () => {
    element?.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    (element as HTMLElement).click();
  });
}

async function openConnector() {
  await click(trigger());
  await settle();
}

// React watches the value setter; set it through the prototype, then announce the change.
async function type(element: HTMLInputElement | HTMLSelectElement, value: string) {
  const prototype = element instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  await act(async () => {
    Object.getOwnPropertyDescriptor(prototype, "value")?.set?.call(element, value);
    element.dispatchEvent(new Event(element instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
  });
}

function countEvents(name: PageEventName) {
  const seen = { count: 0 };
  cleanups.push(onPageEvent(name, () => seen.count++));
  return seen;
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

const cleanups: Array<() => void> = [];
beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  act(() => root?.unmount());
  container?.remove();
  root = undefined;
  shell?.uninstall();
  shell = undefined;
  cleanups.splice(0).forEach((undo) => undo());
  vi.restoreAllMocks();
  __test.forgetUnsaved();
  localStorage.clear();
  vi.useRealTimers();
});

describe("AiConnector", () => {
  it("shows Revisando… until the status answers, then its message and version", async () => {
    const answer = deferred<ProviderStatus>();
    native({ status: () => answer.promise });
    mount();
    expect(trigger().getAttribute("aria-expanded")).toBe("false");
    expect(text()).not.toContain("IA local");
    await openConnector();
    expect(trigger().getAttribute("aria-expanded")).toBe("true");
    expect(text()).toContain("Revisando…");
    expect(button("Revisar")?.disabled).toBe(true);
    answer.resolve(signedIn("codex", "codex-cli 0.50.0"));
    await settle();
    expect(text()).toContain("Conectado en esta computadora");
    expect(text()).toContain("codex-cli 0.50.0");
    expect(button("Revisar")?.disabled).toBe(false);
    expect(trigger().classList.contains("connected")).toBe(true);
    expect(sent("editor_ai_login_state")).toHaveLength(1);
  });

  it("hides the connect button for a signed-in provider unless the chat opened it", async () => {
    native({ status: signedIn });
    mount();
    await openConnector();
    expect(buttons().some((b) => b.textContent?.startsWith("Conectar"))).toBe(false);
    await click(button("×"));
    expect(text()).not.toContain("Elegí el motor");

    await act(async () => {
      emitPageEvent(pageEvent.openAi, "codex");
    });
    await settle();
    expect(button("Conectar ChatGPT con tu cuenta")).toBeTruthy();
  });

  it("opened by the chat on a provider: selects it without announcing a settings change", async () => {
    native({});
    const changed = countEvents(pageEvent.aiChanged);
    mount();
    await act(async () => {
      emitPageEvent(pageEvent.openAi, "claude");
    });
    await settle();
    expect(document.querySelector('[role="radio"][aria-checked="true"]')?.textContent).toContain("Claude");
    expect(JSON.parse(localStorage.getItem(AI_SETTINGS_KEY) ?? "{}").provider).toBe("claude");
    expect(changed.count).toBe(0);
    expect(sent("editor_ai_status").at(-1)?.args).toEqual({ provider: "claude" });
    // Another detail leaves the provider as it was.
    await act(async () => {
      window.dispatchEvent(new CustomEvent(pageEvent.openAi, { detail: "gemini" }));
    });
    expect(document.querySelector('[role="radio"][aria-checked="true"]')?.textContent).toContain("Claude");
  });

  it("closes on the chat's close request only when the chat opened it, and hands the focus back", async () => {
    native({});
    const focus = countEvents(pageEvent.chatFocus);
    mount();
    await openConnector();
    await act(async () => {
      emitPageEvent(pageEvent.aiClose);
    });
    expect(text()).toContain("Elegí el motor");
    expect(focus.count).toBe(0);

    await click(trigger()); // closed by the person
    await act(async () => {
      emitPageEvent(pageEvent.openAi, "codex");
    });
    await settle();
    await act(async () => {
      emitPageEvent(pageEvent.aiClose);
    });
    expect(text()).not.toContain("Elegí el motor");
    expect(focus.count).toBe(1);
  });

  it("shows the code row for a running claude sign-in and not for codex", async () => {
    let login = running("claude");
    native({ login: () => login });
    localStorage.setItem(AI_SETTINGS_KEY, JSON.stringify({ provider: "claude" }));
    mount();
    await openConnector();
    expect(text()).toContain("Terminá la conexión en el navegador.");
    expect(document.querySelector('[aria-label="Código de conexión"]')).toBeTruthy();
    expect(button("Volver a abrir la página")).toBeTruthy();
    await click(button("Volver a abrir la página"));
    expect(sent("editor_ai_open_login_url")[0]!.args).toEqual({ url: "https://auth.example/x" });

    login = running("codex");
    await click(document.querySelector('[role="radio"][aria-checked="false"]') ?? undefined); // ChatGPT
    await settle();
    expect(text()).toContain("Terminá la conexión en el navegador.");
    expect(document.querySelector('[aria-label="Código de conexión"]')).toBeNull();
  });

  it("choosing Claude while a codex sign-in runs hides the sign-in box", async () => {
    native({ login: () => running("codex") });
    mount();
    await openConnector();
    expect(text()).toContain("Terminá la conexión en el navegador.");
    const claude = Array.from(document.querySelectorAll('[role="radio"]')).find((r) =>
      r.textContent?.includes("Claude"),
    );
    await click(claude);
    await settle();
    expect(text()).not.toContain("Terminá la conexión en el navegador.");
    expect(text()).not.toContain("Ese código no funcionó");
  });

  it("a provider and a model name that storage refuses still hold for this page, for the chat too", async () => {
    native({});
    const changed = countEvents(pageEvent.aiChanged);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    vi.spyOn(console, "warn").mockImplementation(() => {});
    mount();
    await openConnector();
    await click(Array.from(document.querySelectorAll('[role="radio"]')).find((r) => r.textContent?.includes("Claude")));
    await settle();
    await type(document.querySelector("select") as HTMLSelectElement, "custom");
    await type(document.querySelector('input[placeholder="Ejemplo: claude-sonnet"]') as HTMLInputElement, "opus");
    expect(changed.count).toBe(3);
    expect(document.querySelector('[role="radio"][aria-checked="true"]')?.textContent).toContain("Claude");
    expect(sent("editor_ai_status").at(-1)?.args).toEqual({ provider: "claude" });
    expect(loadAiSettings()).toEqual({
      provider: "claude",
      models: { codex: { mode: "default", name: "" }, claude: { mode: "custom", name: "opus" } },
    });
  });

  it("sends a trimmed code, empties the field and keeps the refusal until a poll clears it", async () => {
    let login = running("claude", { codeRejected: true });
    native({ login: () => login });
    localStorage.setItem(AI_SETTINGS_KEY, JSON.stringify({ provider: "claude" }));
    mount();
    await openConnector();
    const field = document.querySelector('[aria-label="Código de conexión"]') as HTMLInputElement;
    expect(button("Enviar")?.disabled).toBe(true);
    await type(field, "  abc-123 ");
    expect(button("Enviar")?.disabled).toBe(false);
    await click(button("Enviar"));
    await settle();
    expect(sent("editor_ai_login_code").map((call) => call.args)).toEqual([{ code: "abc-123" }]);
    expect(field.value).toBe("");
    expect(text()).toContain("Ese código no funcionó. Copiá el nuevo código completo.");

    login = running("claude", { codeRejected: false });
    await settle(900);
    expect(text()).not.toContain("Ese código no funcionó");
  });

  it("Enter in the code field sends it", async () => {
    native({ login: () => running("claude") });
    localStorage.setItem(AI_SETTINGS_KEY, JSON.stringify({ provider: "claude" }));
    mount();
    await openConnector();
    const field = document.querySelector('[aria-label="Código de conexión"]') as HTMLInputElement;
    await type(field, "xyz");
    await act(async () => {
      field.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    });
    expect(sent("editor_ai_login_code").map((call) => call.args)).toEqual([{ code: "xyz" }]);
  });

  it("connects: starts the sign-in, then polls every 900 ms until it ends and checks again", async () => {
    let login: LoginState = idle;
    native({ login: () => login });
    mount();
    await openConnector();
    login = running("codex");
    await click(button("Conectar ChatGPT"));
    await settle();
    expect(sent("editor_ai_login_start").map((call) => call.args)).toEqual([{ provider: "codex" }]);
    const statusChecks = sent("editor_ai_status").length;
    const polls = sent("editor_ai_login_state").length;
    await settle(900);
    await settle(900);
    expect(sent("editor_ai_login_state").length).toBeGreaterThanOrEqual(polls + 2);

    login = idle;
    await settle(900);
    expect(sent("editor_ai_status").length).toBe(statusChecks + 1);
    const after = sent("editor_ai_login_state").length;
    await settle(2700);
    expect(sent("editor_ai_login_state").length).toBe(after); // polling is off
  });

  it("a failed poll stops polling and shows its sentence", async () => {
    let fails = false;
    native({
      login: () => {
        if (fails) throw "No se pudo revisar la conexión";
        return running("codex");
      },
    });
    mount();
    await openConnector();
    fails = true;
    await settle(900);
    expect(document.querySelector('[role="alert"]')?.textContent).toBe("No se pudo revisar la conexión");
    const calls = sent("editor_ai_login_state").length;
    await settle(1800);
    expect(sent("editor_ai_login_state").length).toBe(calls);
  });

  it("closing stops the poll timer; opening again polls at once", async () => {
    native({ login: () => running("codex") });
    mount();
    await openConnector();
    await click(trigger());
    const calls = sent("editor_ai_login_state").length;
    await settle(2700);
    expect(sent("editor_ai_login_state").length).toBe(calls);
    await openConnector();
    // The opening's own fetch and the poll's immediate one.
    expect(sent("editor_ai_login_state").length).toBe(calls + 2);
  });

  it("stores every keystroke of a model name, at most 120 characters", async () => {
    native({});
    const changed = countEvents(pageEvent.aiChanged);
    mount();
    await openConnector();
    await type(document.querySelector("select") as HTMLSelectElement, "custom");
    const field = () => document.querySelector('input[placeholder="Ejemplo: gpt-5"]') as HTMLInputElement;
    expect(field().getAttribute("autocomplete")).toBe("off");
    expect(field().getAttribute("spellcheck")).toBe("false");
    await type(field(), "g");
    await type(field(), "gp");
    await type(field(), "n".repeat(150));
    expect(changed.count).toBe(4);
    const stored = JSON.parse(localStorage.getItem(AI_SETTINGS_KEY) ?? "{}");
    expect(stored.models.codex).toEqual({ mode: "custom", name: "n".repeat(120) });

    await type(document.querySelector("select") as HTMLSelectElement, "default");
    expect(field()).toBeNull();
    expect(JSON.parse(localStorage.getItem(AI_SETTINGS_KEY) ?? "{}").models.codex.name).toBe("n".repeat(120));
    await type(document.querySelector("select") as HTMLSelectElement, "custom");
    expect(field().value).toBe("n".repeat(120));
    expect((document.querySelector("option") as HTMLOptionElement).textContent).toBe("Predeterminado de ChatGPT");
  });

  it("only the latest of overlapping checks sets the status; each answer is announced", async () => {
    const answers: Array<ReturnType<typeof deferred<ProviderStatus>>> = [];
    native({
      status: () => {
        const answer = deferred<ProviderStatus>();
        answers.push(answer);
        return answer.promise;
      },
    });
    const announced = countEvents(pageEvent.aiStatus);
    mount();
    await openConnector();
    const claude = Array.from(document.querySelectorAll('[role="radio"]')).find((r) =>
      r.textContent?.includes("Claude"),
    );
    await click(claude);
    await settle();
    expect(answers).toHaveLength(2);
    answers[1]!.resolve(signedIn("claude", "2.0"));
    await settle();
    answers[0]!.resolve(signedOut("codex"));
    await settle();
    expect(text()).toContain("Conectado en esta computadora");
    expect(text()).toContain("2.0");
    expect(announced.count).toBe(2);
  });

  it("a failed check reads Sin revisar and shows the failure", async () => {
    native({
      status: () => {
        throw "El proveedor tardó demasiado en responder";
      },
    });
    mount();
    await openConnector();
    expect(text()).toContain("Sin revisar");
    expect(document.querySelector('[role="alert"]')?.textContent).toBe("El proveedor tardó demasiado en responder");
  });

  it("tells to install a missing tool", async () => {
    native({
      status: (provider) => ({
        provider,
        installed: false,
        authenticated: false,
        version: "",
        message: "No está instalado",
      }),
    });
    mount();
    await openConnector();
    expect(text()).toContain("Primero instalá ChatGPT en esta computadora.");
    expect(buttons().some((b) => b.textContent?.startsWith("Conectar"))).toBe(false);
  });

  it("outside the desktop shell says so, with no install hint and no connect button", async () => {
    mount(outsideShellAiCommands);
    await openConnector();
    expect(text()).toContain("Disponible en la aplicación de escritorio");
    expect(text()).not.toContain("Primero instalá");
    expect(buttons().some((b) => b.textContent?.startsWith("Conectar"))).toBe(false);
  });

  it("closes on Escape and on a press outside, not on a press inside", async () => {
    native({});
    mount();
    await openConnector();
    await click(document.querySelector(".ai-connector-note") ?? undefined);
    expect(text()).toContain("Elegí el motor");
    await act(async () => {
      document.body.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    });
    expect(text()).not.toContain("Elegí el motor");
    await openConnector();
    await act(async () => {
      document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    });
    expect(text()).not.toContain("Elegí el motor");
  });
});
