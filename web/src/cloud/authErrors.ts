// The user's text for a failed sign-in.
import { offlineText } from "./networkState";

// Network failures as the web engines word them: Chromium "Failed to fetch", WebKit "Load
// failed" (and "The string did not match the expected pattern." for a request it cannot make),
// Firefox "NetworkError when attempting to fetch resource."
const networkMarks = ["did not match", "load failed", "failed to fetch", "network"];

/** The text to show for a sign-in error's message; the first matching rule wins. */
export function explainAuthError(message: string | null | undefined): string {
  if (!message) return "Error de autenticación.";
  const lower = message.toLowerCase();
  if (networkMarks.some((mark) => lower.includes(mark))) return offlineText;
  if (lower.includes("invalid login credentials")) return "Correo o contraseña incorrectos.";
  return message;
}
