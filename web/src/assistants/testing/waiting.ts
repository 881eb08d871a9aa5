// For tests on real time against the cloud stand-in: waiting for what the network brings. A view's
// updates arrive whenever an answer does, so every wait runs inside act.
import { act } from "react";

export const pause = (ms: number) => new Promise<void>((done) => setTimeout(done, ms));

/** Awaits `work` inside act, so the view's updates that arrive meanwhile land. */
export async function during<T>(work: Promise<T>): Promise<T> {
  let result: T | undefined;
  await act(async () => {
    result = await work;
  });
  return result as T;
}

/** Waits `ms` on real time inside act. */
export const wait = (ms: number) => during(pause(ms));

/** Polls `check` until it holds, letting updates land between polls; fails after `timeoutMs`. */
export async function until(check: () => boolean | Promise<boolean>, what: string, timeoutMs = 4000): Promise<void> {
  const end = Date.now() + timeoutMs;
  for (;;) {
    let done = false;
    await act(async () => {
      done = await check();
      if (!done) await pause(20);
    });
    if (done) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
  }
}
