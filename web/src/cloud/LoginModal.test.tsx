// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createEditorStore } from "../documents/createEditorStore";
import type { EditorStoreApi } from "../documents/editorState";
import { logoUrl } from "../documents/productImages";
import { renderView, settle, type RenderedView } from "../testing/renderView";
import type { AccountSession, SignInResult } from "./accountSession";
import { LoginModal } from "./LoginModal";

// The dialog's own behaviour, around a sign-in whose answer each test chooses; the sign-in
// against the cloud is tested with the stand-in (accountSession.cloud.test.ts).
const signIn = vi.hoisted(() => vi.fn<(email: string, password: string) => Promise<SignInResult>>());
vi.mock("./accountSession", () => ({ signIn }));

const account: AccountSession = {
  teacherId: "t-1",
  institutionId: "i-1",
  institutionName: "Escuela 12",
  name: "Ana",
  email: "ana@escuela.edu",
  role: "teacher",
  photo: null,
  authId: "a-1",
};

let view: RenderedView | null;
let store: EditorStoreApi;
let onClose: ReturnType<typeof vi.fn<() => void>>;
let onSuccess: ReturnType<typeof vi.fn<() => void>>;

beforeEach(() => {
  signIn.mockReset();
  store = createEditorStore().store;
  onClose = vi.fn<() => void>();
  onSuccess = vi.fn<() => void>();
  view = renderView(<LoginModal onClose={onClose} onSuccess={onSuccess} store={store} />);
});

afterEach(() => {
  view?.unmount();
  view = null;
});

const find = <T extends Element>(selector: string) => document.querySelector<T>(selector);
const emailInput = () => find<HTMLInputElement>('input[autocomplete="username"]')!;
const passwordInput = () => find<HTMLInputElement>('input[autocomplete="current-password"]')!;
const submitButton = () => find<HTMLButtonElement>(".btn-primary")!;
const errorLine = () => find(".login-error")?.textContent ?? null;

function type(input: HTMLInputElement, value: string): void {
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set?.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

function fire(target: Element, event: Event): void {
  act(() => {
    target.dispatchEvent(event);
  });
}

const mouse = (type: string) => new MouseEvent(type, { bubbles: true, cancelable: true });
const submitWithEnter = () => fire(find("form")!, new Event("submit", { bubbles: true, cancelable: true }));

function answerLater() {
  let answer!: (result: SignInResult) => void;
  signIn.mockImplementation(() => new Promise((done) => (answer = done)));
  return (result: SignInResult) => act(async () => answer(result));
}

describe("LoginModal", () => {
  it("starts empty, with the focus in the e-mail field", () => {
    expect(emailInput().value).toBe("");
    expect(passwordInput().value).toBe("");
    expect(document.activeElement).toBe(emailInput());
    expect(passwordInput().type).toBe("password");
    expect(errorLine()).toBeNull();
    expect(submitButton().textContent).toBe("Ingresar");
  });

  it("shows the product's one logo, the image the top bar's sign-in button shows", () => {
    const logo = find<HTMLImageElement>("img.login-logo")!;
    expect(logo.getAttribute("src")).toBe(logoUrl);
    expect(logo.alt).toBe("Corvela");
  });

  it.each([
    ["", "clave"],
    ["ana@escuela.edu", ""],
    ["   ", "clave"],
    ["ana@escuela.edu", "   "],
  ])("asks for both fields (%j, %j) and sends nothing", (email, password) => {
    type(emailInput(), email);
    type(passwordInput(), password);
    fire(submitButton(), mouse("click"));
    expect(errorLine()).toBe("Completá correo y contraseña.");
    expect(signIn).not.toHaveBeenCalled();
  });

  it("sends the e-mail trimmed and the password as typed", async () => {
    signIn.mockResolvedValue({ ok: false, message: "Correo o contraseña incorrectos." });
    type(emailInput(), "  ana@escuela.edu ");
    type(passwordInput(), "  clave con espacios ");
    submitWithEnter();
    await settle();
    expect(signIn).toHaveBeenCalledWith("ana@escuela.edu", "  clave con espacios ");
  });

  it("shows a running sign-in, starts no second one, and shows its failure with the fields kept", async () => {
    const answer = answerLater();
    type(emailInput(), "ana@escuela.edu");
    type(passwordInput(), "mala");
    fire(submitButton(), mouse("click"));
    expect(submitButton().disabled).toBe(true);
    expect(submitButton().textContent).toBe("Ingresando…");
    submitWithEnter();
    fire(submitButton(), mouse("click"));
    expect(signIn).toHaveBeenCalledTimes(1);

    await answer({ ok: false, message: "Correo o contraseña incorrectos." });
    expect(errorLine()).toBe("Correo o contraseña incorrectos.");
    expect(submitButton().disabled).toBe(false);
    expect([emailInput().value, passwordInput().value]).toEqual(["ana@escuela.edu", "mala"]);
    expect(onClose).not.toHaveBeenCalled();

    // The error stays while the user edits, and goes when the next sign-in starts.
    type(passwordInput(), "buena");
    expect(errorLine()).toBe("Correo o contraseña incorrectos.");
    answerLater();
    fire(submitButton(), mouse("click"));
    expect(errorLine()).toBeNull();
  });

  it("hands the account to the store before it calls onSuccess, then onClose", async () => {
    const seen: string[] = [];
    onSuccess.mockImplementation(() => seen.push(`onSuccess with ${store.getState().session?.teacherId}`));
    onClose.mockImplementation(() => seen.push("onClose"));
    signIn.mockResolvedValue({ ok: true, message: "Sesión iniciada", session: account });
    type(emailInput(), "ana@escuela.edu");
    type(passwordInput(), "clave");
    submitWithEnter();
    await settle();
    expect(store.getState().session).toBe(account);
    expect(seen).toEqual(["onSuccess with t-1", "onClose"]);
  });

  it("closes with ✕ while a sign-in runs, and a later success still reaches the store", async () => {
    const answer = answerLater();
    type(emailInput(), "ana@escuela.edu");
    type(passwordInput(), "clave");
    fire(submitButton(), mouse("click"));
    fire(find('button[aria-label="Cerrar"]')!, mouse("click"));
    expect(onClose).toHaveBeenCalledTimes(1);
    view!.unmount(); // the frame takes the dialog away
    view = null;
    await answer({ ok: true, message: "Sesión iniciada", session: account });
    expect(store.getState().session).toBe(account);
    expect(onSuccess).toHaveBeenCalledTimes(1);
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("closes on a press on the darkened area only, and on Escape, unless a sign-in runs", () => {
    const overlay = find(".modal-overlay")!;
    const panel = find(".login-modal")!;
    // A press that starts in the panel and ends outside it is no press on the overlay.
    fire(panel, mouse("mousedown"));
    fire(overlay, mouse("mouseup"));
    fire(overlay, mouse("click"));
    expect(onClose).not.toHaveBeenCalled();
    fire(overlay, mouse("mousedown"));
    expect(onClose).toHaveBeenCalledTimes(1);
    fire(emailInput(), new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
    expect(onClose).toHaveBeenCalledTimes(2);

    answerLater();
    type(emailInput(), "ana@escuela.edu");
    type(passwordInput(), "clave");
    fire(submitButton(), mouse("click"));
    fire(overlay, mouse("mousedown"));
    fire(emailInput(), new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("shows and hides the password without losing it, from a toggle left out of the Tab order", () => {
    const toggle = find<HTMLButtonElement>(".pw-toggle")!;
    type(passwordInput(), "secreta");
    expect(toggle.tabIndex).toBe(-1);
    expect(toggle.textContent).toBe("👁️");
    fire(toggle, mouse("click"));
    expect(passwordInput().type).toBe("text");
    expect(toggle.textContent).toBe("🙈");
    fire(toggle, mouse("click"));
    expect(passwordInput().type).toBe("password");
    expect(passwordInput().value).toBe("secreta");
  });
});
