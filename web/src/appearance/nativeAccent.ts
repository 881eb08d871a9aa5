// Hands the accent in force to the native side, which may colour its own panels with it.
import { callCommand } from "../shell/commands";
import type { HexColor } from "./hexColor";

/** Sends `editor_native_accent`, for the desktop shell only; a failure only reaches the console. */
export async function sendNativeAccent(accent: HexColor): Promise<void> {
  try {
    await callCommand("editor_native_accent", { accent });
  } catch (error) {
    console.error("No pude pasar el acento del estilo a los paneles del sistema:", error);
  }
}
