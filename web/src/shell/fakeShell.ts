// For tests: a stand-in for the internals the desktop shell injects, with a scriptable invoke.
// Its names and arguments are the command table's, so a fake cannot play a command the page
// no longer sends, nor read an argument under a key the page does not use.
import type { CommandArgs, CommandCall, CommandName, CommandReply } from "./commandTable";
import type { ShellInternals } from "./desktopShell";

type Handler = (payload: unknown) => void;

/** A call the fake shell received: a command's name and its arguments. */
type FakeCall = { [K in CommandName]: { cmd: K; args: CommandArgs<K> } }[CommandName];

/**
 * Plays one command: comparing `cmd` with a name narrows `args` to that command's record. The
 * answer is any value, since a test may play a native side that answers what it should not.
 */
export type FakeAnswer = (...call: CommandCall) => unknown;

/** What a handler of command `K` answers; any value for a command whose reply the page never reads. */
type FakeReply<K extends CommandName> = [CommandReply<K>] extends [void]
  ? unknown
  : CommandReply<K> | Promise<CommandReply<K>>;

/** Handlers of single commands by name, each answering what the table says the command answers. */
export type FakeCommands = { [K in CommandName]?: (args: CommandArgs<K>) => FakeReply<K> };

/** The handler `commands` holds for the command `cmd`, if any. */
export function handlerOf<K extends CommandName>(
  commands: FakeCommands,
  cmd: K,
): ((args: CommandArgs<K>) => FakeReply<K>) | undefined {
  return commands[cmd];
}

/** A fake shell on `window`; `emit` plays the native side sending an event to this window. */
export interface FakeShell {
  internals: ShellInternals;
  calls: FakeCall[];
  emit(event: string, payload: unknown): void;
  listenerCount(event: string): number;
  uninstall(): void;
}

/**
 * Installs a fake shell for the window `label`; `answer` plays each command. It takes the name and
 * the arguments, or the name alone: a rest parameter of several tuples, which narrows the
 * arguments by name, is not given a function of fewer parameters.
 */
export function installFakeShell(answer?: FakeAnswer, label?: string): FakeShell;
export function installFakeShell(answer?: (cmd: CommandName) => unknown, label?: string): FakeShell;
export function installFakeShell(
  answer: FakeAnswer | ((cmd: CommandName) => unknown) = () => null,
  label = "main",
): FakeShell {
  // An answer of one parameter is called with both, as JavaScript allows.
  const play = answer as FakeAnswer;
  const listeners = new Map<string, Set<Handler>>();
  const calls: FakeCall[] = [];
  const internals: ShellInternals = {
    metadata: { currentWindow: { label } },
    invoke(cmd, args = {}) {
      // The page sends through callCommand, whose names and records are the table's.
      const call = [cmd, args] as CommandCall;
      calls.push({ cmd: call[0], args: call[1] } as FakeCall);
      try {
        return Promise.resolve(play(...call));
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
