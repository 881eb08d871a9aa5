// The page's one way to call the native side.
import { shellInternals } from "./desktopShell";

/** Arguments of a command: one record, read by key on the native side. */
export type CommandArgs = Record<string, unknown>;

function asText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}

/**
 * Calls a program command (`editor_...`) or a shell service (`plugin:<service>|<command>`).
 * Resolves with the JSON answer; rejects with the error as a plain text, never an Error object,
 * so callers can show or match it directly. Outside the desktop shell it rejects at once.
 */
export function callCommand<T = unknown>(name: string, args: CommandArgs = {}): Promise<T> {
  const internals = shellInternals();
  if (!internals) {
    return Promise.reject(`${name}: not running inside the desktop shell`);
  }
  try {
    return internals.invoke(name, args).then(
      (value) => value as T,
      (reason: unknown) => Promise.reject(asText(reason)),
    );
  } catch (error) {
    return Promise.reject(asText(error));
  }
}
