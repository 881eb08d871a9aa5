// The frame's sign-in dialog and the action waiting for it: an action that needs the account,
// started while signed out, opens the dialog and runs once the sign-in succeeds.
import { useCallback, useEffect, useRef, useState } from "react";

/** How long after a successful sign-in the waiting action runs: the dialog is gone by then. */
const waitingActionDelayMs = 50;

/** What the frame hands the sign-in dialog, and how the frame opens it. */
interface SignInState {
  shown: boolean;
  /** Shows the dialog; `then`, when given, is the action waiting for the sign-in. */
  open(then?: () => void): void;
  /** The dialog's `onSuccess`: the waiting action runs, once, a moment later. */
  succeeded(): void;
  /** The dialog's `onClose`: the dialog goes, and so does a waiting action that has not run. */
  close(): void;
}

/** The sign-in dialog's state; the functions keep their identity for the component's life. */
export function useSignIn(): SignInState {
  const [shown, setShown] = useState(false);
  const waiting = useRef<(() => void) | null>(null);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  const open = useCallback((then?: () => void) => {
    waiting.current = then ?? null;
    setShown(true);
  }, []);

  const succeeded = useCallback(() => {
    const action = waiting.current;
    waiting.current = null;
    if (action === null) return;
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      action();
    }, waitingActionDelayMs);
    timers.current.add(timer);
  }, []);

  const close = useCallback(() => {
    waiting.current = null;
    setShown(false);
  }, []);

  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending) clearTimeout(timer);
      pending.clear();
    };
  }, []);

  return { shown, open, succeeded, close };
}
