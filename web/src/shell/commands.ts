// The page's one way to call the native side.
import type { CheckedArgs, CommandArgs, CommandName, CommandReply, CommandWithoutArgs } from "./commandTable";
import { shellInternals } from "./desktopShell";

function asText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}

/**
 * Calls a program command (`editor_...`) or a shell service (`plugin:<service>|<command>`) with
 * one record of arguments, as the command table types them; the record may be left out when the
 * command needs none. Resolves with the JSON answer; rejects with the error as a plain text,
 * never an Error object, so callers can show or match it directly. Outside the desktop shell it
 * rejects at once.
 */
export function callCommand<K extends CommandName, const A extends CommandArgs<K>>(
  name: K,
  args: CheckedArgs<K, A>,
): Promise<CommandReply<K, A>>;
export function callCommand<K extends CommandWithoutArgs>(name: K): Promise<CommandReply<K>>;
// The reply is taken at the table's word: the bridge itself knows only JSON.
export function callCommand(name: CommandName, args: object = {}): Promise<unknown> {
  const internals = shellInternals();
  if (!internals) {
    return Promise.reject(`${name}: not running inside the desktop shell`);
  }
  try {
    return internals.invoke(name, args).then(
      (value) => value,
      (reason: unknown) => Promise.reject(asText(reason)),
    );
  } catch (error) {
    return Promise.reject(asText(error));
  }
}
