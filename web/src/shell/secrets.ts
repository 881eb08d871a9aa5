// Page client of the shell's secret storage: the desktop's Secret Service, or a file only the
// user may read. It keeps the cloud login's keys and refuses every other.
import { callCommand } from "./commands";

/** The shell's secret storage, shaped as the cloud client's auth storage wants it. */
interface ShellSecrets {
  get(key: string): Promise<string | null>;
  set(key: string, value: string): Promise<void>;
  remove(key: string): Promise<void>;
}

/** The secret storage of the desktop shell; every call rejects with the shell's text. */
export function shellSecretStorage(): ShellSecrets {
  return {
    get: async (key) => (await callCommand("plugin:secrets|get", { key })) ?? null,
    set: async (key, value) => {
      await callCommand("plugin:secrets|set", { key, value });
    },
    remove: async (key) => {
      await callCommand("plugin:secrets|remove", { key });
    },
  };
}
