// The native commands of the AI providers, each guarded by the desktop shell: outside it the
// status says so, the sign-in fails with the same sentence and nothing is opened.
import type { LoginState, ProviderStatus } from "../shell/commandTable";
import { callCommand } from "../shell/commands";
import { inDesktopShell } from "../shell/desktopShell";
import type { AiProvider } from "./aiSettings";

export type { LoginState, ProviderStatus } from "../shell/commandTable";

export const DESKTOP_ONLY_TEXT = "Disponible en la aplicación de escritorio";

export const IDLE_LOGIN_STATE: LoginState = {
  active: false,
  provider: "",
  needsCode: false,
  loginUrl: "",
  codeRejected: false,
};

function desktopOnlyStatus(provider: AiProvider): ProviderStatus {
  return { provider, installed: false, authenticated: false, version: "", message: DESKTOP_ONLY_TEXT };
}

export function fetchProviderStatus(provider: AiProvider): Promise<ProviderStatus> {
  if (!inDesktopShell()) return Promise.resolve(desktopOnlyStatus(provider));
  return callCommand("editor_ai_status", { provider });
}

export function startProviderLogin(provider: AiProvider): Promise<void> {
  if (!inDesktopShell()) return Promise.reject(new Error(DESKTOP_ONLY_TEXT));
  return callCommand("editor_ai_login_start", { provider });
}

export function fetchLoginState(): Promise<LoginState> {
  if (!inDesktopShell()) return Promise.resolve(IDLE_LOGIN_STATE);
  return callCommand("editor_ai_login_state");
}

export function sendLoginCode(code: string): Promise<void> {
  if (!inDesktopShell()) return Promise.reject(new Error(DESKTOP_ONLY_TEXT));
  return callCommand("editor_ai_login_code", { code });
}

export function openLoginUrl(url: string): Promise<void> {
  if (!inDesktopShell()) return Promise.resolve();
  return callCommand("editor_ai_open_login_url", { url });
}

/** The sentence for a failed call: an error's message, a command's text as it came. */
export function connectionErrorText(error: unknown): string {
  // Any other value has no sentence of its own: the general one says more than "[object Object]".
  const text =
    error instanceof Error
      ? error.message
      : typeof error === "string" || typeof error === "number"
        ? String(error)
        : "";
  return text === "" ? "No se pudo completar la conexión" : text;
}
