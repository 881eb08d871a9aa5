// The native commands of the AI providers, sent to the desktop shell, and their answers outside
// it: the status says so, the sign-in fails with the same sentence and nothing is opened.
import type { LoginState, ProviderStatus } from "../shell/commandTable";
import { callCommand } from "../shell/commands";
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

/** The AI providers' native commands as the connector calls them. */
export interface AiCommands {
  fetchProviderStatus(provider: AiProvider): Promise<ProviderStatus>;
  startProviderLogin(provider: AiProvider): Promise<void>;
  fetchLoginState(): Promise<LoginState>;
  sendLoginCode(code: string): Promise<void>;
  openLoginUrl(url: string): Promise<void>;
}

/** The commands as the desktop shell runs them. */
export const shellAiCommands: AiCommands = {
  fetchProviderStatus: (provider) => callCommand("editor_ai_status", { provider }),
  startProviderLogin: (provider) => callCommand("editor_ai_login_start", { provider }),
  fetchLoginState: () => callCommand("editor_ai_login_state"),
  sendLoginCode: (code) => callCommand("editor_ai_login_code", { code }),
  openLoginUrl: (url) => callCommand("editor_ai_open_login_url", { url }),
};

/** The commands of a page outside the desktop shell, which the frame hands in there instead. */
export const outsideShellAiCommands: AiCommands = {
  fetchProviderStatus: (provider) => Promise.resolve(desktopOnlyStatus(provider)),
  startProviderLogin: () => Promise.reject(new Error(DESKTOP_ONLY_TEXT)),
  fetchLoginState: () => Promise.resolve(IDLE_LOGIN_STATE),
  sendLoginCode: () => Promise.reject(new Error(DESKTOP_ONLY_TEXT)),
  openLoginUrl: () => Promise.resolve(),
};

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
