// The local AI choice of this computer: which provider answers the notes chat and which model it
// is asked for. Kept in local storage; the chat reads it too.
import type { AiProvider } from "../events/pageEvents";

/** The two providers' ids, as the native commands take them; the chat names them in its events. */
export type { AiProvider };

export type ModelMode = "default" | "custom";

/** The provider's own default model, or a name the person typed. */
interface ModelChoice {
  mode: ModelMode;
  name: string;
}

export interface AiSettings {
  provider: AiProvider;
  models: Record<AiProvider, ModelChoice>;
}

/** Left out of the settings backups: it is this computer's choice only. */
export const AI_SETTINGS_KEY = "corvela_editor_ai";

export const MODEL_NAME_LIMIT = 120;

export const DEFAULT_AI_SETTINGS: AiSettings = {
  provider: "codex",
  models: {
    codex: { mode: "default", name: "" },
    claude: { mode: "default", name: "" },
  },
};

interface ProviderInfo {
  id: AiProvider;
  name: string;
  company: string;
}

/** The providers shown, in this order. */
export const AI_PROVIDERS: readonly ProviderInfo[] = [
  { id: "codex", name: "ChatGPT", company: "OpenAI" },
  { id: "claude", name: "Claude", company: "Anthropic" },
];

export function providerName(provider: AiProvider): string {
  return provider === "claude" ? "Claude" : "ChatGPT";
}

/** One stored model choice, read forgivingly: anything unexpected is the default. */
export function normalizeModelChoice(value: unknown): ModelChoice {
  if (typeof value !== "object" || value === null) return { mode: "default", name: "" };
  const stored = value as { mode?: unknown; name?: unknown };
  return {
    mode: stored.mode === "custom" ? "custom" : "default",
    name: typeof stored.name === "string" ? stored.name.slice(0, MODEL_NAME_LIMIT) : "",
  };
}

// The last record storage refused, which holds for this page instead of the stored one: the
// connector and the chat read the settings back on every change and must agree on the choice.
let unsaved: AiSettings | null = null;

export function loadAiSettings(): AiSettings {
  if (unsaved !== null) return unsaved;
  try {
    const text = localStorage.getItem(AI_SETTINGS_KEY);
    if (text === null) return DEFAULT_AI_SETTINGS;
    const stored = JSON.parse(text) as { provider?: unknown; models?: Record<string, unknown> };
    const models = typeof stored.models === "object" && stored.models !== null ? stored.models : {};
    return {
      provider: stored.provider === "claude" ? "claude" : "codex",
      models: { codex: normalizeModelChoice(models.codex), claude: normalizeModelChoice(models.claude) },
    };
  } catch {
    return DEFAULT_AI_SETTINGS;
  }
}

/**
 * Stores the whole record; false when storage refuses it (full, or denied), and then the record
 * holds for this page only, so a provider switch or a model name still takes effect.
 */
export function saveAiSettings(settings: AiSettings): boolean {
  try {
    localStorage.setItem(AI_SETTINGS_KEY, JSON.stringify(settings));
    unsaved = null;
    return true;
  } catch (error) {
    unsaved = settings;
    console.warn("IA local: no se pudo guardar la elección en esta computadora:", error);
    return false;
  }
}

/** For tests: forgets a record kept for this page. */
export const __test = {
  forgetUnsaved(): void {
    unsaved = null;
  },
};
