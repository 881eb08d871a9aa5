// The dictation commands, sent to the desktop shell, and their answers outside it: there is no
// microphone to record there, so start, level and stop fail at once and cancel does nothing.
import { callCommand } from "../shell/commands";

/** Why dictation cannot run in a plain browser. */
const DESKTOP_ONLY_TEXT = "El dictado local está disponible en la aplicación de escritorio.";

function desktopOnly<T>(): Promise<T> {
  return Promise.reject(new Error(DESKTOP_ONLY_TEXT));
}

/** The dictation commands as a dictation calls them. */
export interface VoiceCommands {
  /** Starts recording from the microphone named `deviceName` (null: the native side chooses). */
  start(deviceName: string | null): Promise<void>;
  /** The live input level, about 0 to 1. */
  level(): Promise<number>;
  /** Ends the recording and answers its transcript (empty for a recording too short to hear). */
  stop(): Promise<string>;
  /** Throws the recording away. */
  cancel(): Promise<void>;
}

/** The commands as the desktop shell runs them. */
export const shellVoiceCommands: VoiceCommands = {
  start: (deviceName) => callCommand("editor_voice_start", { deviceName }).then(() => undefined),
  level: () => callCommand("editor_voice_level"),
  stop: () => callCommand("editor_voice_stop"),
  cancel: () => callCommand("editor_voice_cancel").then(() => undefined),
};

/** The commands of a page outside the desktop shell, which the frame hands in there instead. */
export const outsideShellVoiceCommands: VoiceCommands = {
  start: desktopOnly,
  level: desktopOnly,
  stop: desktopOnly,
  cancel: () => Promise.resolve(),
};

/** A failure as the user reads it: the rejected text, else the error's message, else `fallback`. */
export function failureText(reason: unknown, fallback: string): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error && reason.message) return reason.message;
  return fallback;
}
