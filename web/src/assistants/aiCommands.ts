// The native commands of the AI providers, each guarded by the desktop shell: outside it the
// status says so, the sign-in fails with the same sentence and nothing is opened.
import { callCommand } from "../shell/commands";
import { inDesktopShell } from "../shell/desktopShell";
import type { AiProvider } from "./aiSettings";

/** Whether a provider's tool is installed and signed in on this computer. */
export interface ProviderStatus {
  provider: string;
  installed: boolean;
  authenticated: boolean;
  version: string;
  message: string;
}

/** The program's one running sign-in, as the native side last saw it. */
export interface LoginState {
  active: boolean;
  provider: string;
  needsCode: boolean;
  loginUrl: string;
  codeRejected: boolean;
}

export const DESKTOP_ONLY_TEXT = "Disponible en la aplicación de escritorio";

export const IDLE_LOGIN_STATE: LoginState = {
  active: false,
  provider: "",
  needsCode: false,
  loginUrl: "",
  codeRejected: false,
};

export function desktopOnlyStatus(provider: AiProvider): ProviderStatus {
  return { provider, installed: false, authenticated: false, version: "", message: DESKTOP_ONLY_TEXT };
}

export function fetchProviderStatus(provider: AiProvider): Promise<ProviderStatus> {
  if (!inDesktopShell()) return Promise.resolve(desktopOnlyStatus(provider));
  return callCommand<ProviderStatus>("editor_ai_status", { provider });
}

export function startProviderLogin(provider: AiProvider): Promise<void> {
  if (!inDesktopShell()) return Promise.reject(new Error(DESKTOP_ONLY_TEXT));
  return callCommand<void>("editor_ai_login_start", { provider });
}

export function fetchLoginState(): Promise<LoginState> {
  if (!inDesktopShell()) return Promise.resolve(IDLE_LOGIN_STATE);
  return callCommand<LoginState>("editor_ai_login_state");
}

export function sendLoginCode(code: string): Promise<void> {
  if (!inDesktopShell()) return Promise.reject(new Error(DESKTOP_ONLY_TEXT));
  return callCommand<void>("editor_ai_login_code", { code });
}

export function openLoginUrl(url: string): Promise<void> {
  if (!inDesktopShell()) return Promise.resolve();
  return callCommand<void>("editor_ai_open_login_url", { url });
}

/** The sentence for a failed call: an error's message, a command's text as it came. */
export function connectionErrorText(error: unknown): string {
  const text = error instanceof Error ? error.message : String(error ?? "");
  return text === "" ? "No se pudo completar la conexión" : text;
}
