// For tests: a stand-in for the internals the desktop shell injects, with a scriptable invoke.
import type { ShellInternals } from "./desktopShell";

type Handler = (payload: unknown) => void;

/** A fake shell on `window`; `emit` plays the native side sending an event to this window. */
export interface FakeShell {
  internals: ShellInternals;
  calls: Array<{ cmd: string; args: unknown }>;
  emit(event: string, payload: unknown): void;
  listenerCount(event: string): number;
  uninstall(): void;
}

/** Installs a fake shell for the window `label`; `answer` plays each command. */
export function installFakeShell(
  answer: (cmd: string, args: Record<string, unknown>) => unknown = () => null,
  label = "main",
): FakeShell {
  const listeners = new Map<string, Set<Handler>>();
  const calls: FakeShell["calls"] = [];
  const internals: ShellInternals = {
    metadata: { currentWindow: { label } },
    invoke(cmd, args = {}) {
      calls.push({ cmd, args });
      try {
        return Promise.resolve(answer(cmd, args as Record<string, unknown>));
      } catch (error) {
        return Promise.reject(error);
      }
    },
    listen(event, handler) {
      const set = listeners.get(event) ?? new Set<Handler>();
      listeners.set(event, set);
      set.add(handler);
      return () => set.delete(handler);
    },
  };
  Object.defineProperty(window, "__TESSARO_INTERNALS__", { value: internals, configurable: true });
  return {
    internals,
    calls,
    emit: (event, payload) => listeners.get(event)?.forEach((handler) => handler(payload)),
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
    uninstall: () => {
      delete window.__TESSARO_INTERNALS__;
    },
  };
}
