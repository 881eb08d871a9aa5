// The window paints its page in software, which is quicker for text, and with composited layers
// only while something on the page needs them: a backdrop blur is drawn on composited layers
// alone. Whoever shows one holds compositing; the first holder asks for it, the last to let go
// gives it up.
import { callCommand } from "./commands";
import { shellInternals } from "./desktopShell";

let holders = 0;

function ask(value: boolean): void {
  if (!shellInternals()) return;
  callCommand("plugin:window|set_compositing", { value }).catch((reason: unknown) => {
    // The page still works; only its blurs go undrawn.
    console.warn(`set_compositing: ${String(reason)}`);
  });
}

/** Holds compositing until the answered function is called (once; later calls do nothing). */
export function holdCompositing(): () => void {
  if (holders++ === 0) ask(true);
  let held = true;
  return () => {
    if (!held) return;
    held = false;
    if (--holders === 0) ask(false);
  };
}
