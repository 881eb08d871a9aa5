// The dictation commands as the page calls them. Outside the desktop shell there is no
// microphone to record: start, level and stop fail at once, cancel does nothing.
import { callCommand } from "../shell/commands";
import { inDesktopShell } from "../shell/desktopShell";

/** Why dictation cannot run in a plain browser. */
const DESKTOP_ONLY_TEXT = "El dictado local está disponible en la aplicación de escritorio.";

function desktopOnly<T>(): Promise<T> {
  return Promise.reject(new Error(DESKTOP_ONLY_TEXT));
}

/** Starts recording from the microphone named `deviceName` (null: the native side chooses). */
export function voiceStart(deviceName: string | null): Promise<void> {
  if (!inDesktopShell()) return desktopOnly();
  return callCommand("editor_voice_start", { deviceName }).then(() => undefined);
}

/** The live input level, about 0 to 1. */
export function voiceLevel(): Promise<number> {
  if (!inDesktopShell()) return desktopOnly();
  return callCommand("editor_voice_level");
}

/** Ends the recording and answers its transcript (empty for a recording too short to hear). */
export function voiceStop(): Promise<string> {
  if (!inDesktopShell()) return desktopOnly();
  return callCommand("editor_voice_stop");
}

/** Throws the recording away. */
export function voiceCancel(): Promise<void> {
  if (!inDesktopShell()) return Promise.resolve();
  return callCommand("editor_voice_cancel").then(() => undefined);
}

/** A failure as the user reads it: the rejected text, else the error's message, else `fallback`. */
export function failureText(reason: unknown, fallback: string): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error && reason.message) return reason.message;
  return fallback;
}
