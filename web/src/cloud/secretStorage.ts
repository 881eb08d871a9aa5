// Where the cloud client keeps its login (access and refresh tokens): never the web view's local
// storage, where any script of the page and anyone with the profile folder could read it in the
// clear. The page holds one `SecretStorage`: in the desktop shell the shell's secret storage,
// elsewhere (a plain browser, the tests) one in memory.

/** A store of secret texts by key. Every operation may be slow (it can cross to the shell). */
export interface SecretStorage {
  get(key: string): Promise<string | null>;
  set(key: string, value: string): Promise<void>;
  remove(key: string): Promise<void>;
}

/** A secret storage that lives as long as the page. */
export function memorySecretStorage(): SecretStorage {
  const values = new Map<string, string>();
  return {
    get: async (key) => values.get(key) ?? null,
    set: async (key, value) => {
      values.set(key, value);
    },
    remove: async (key) => {
      values.delete(key);
    },
  };
}

let pageStorage: SecretStorage = memorySecretStorage();

/** The page's secret storage. */
export function pageSecretStorage(): SecretStorage {
  return pageStorage;
}

/**
 * Sets the page's secret storage. Call it before the first `getCloudClient`: the client keeps
 * the storage it was created with.
 */
export function setPageSecretStorage(storage: SecretStorage): void {
  pageStorage = storage;
}
