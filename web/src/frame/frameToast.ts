// The frame's one toast: what a notice turns into, how long it stays, and the hook that shows it.
import { useCallback, useEffect, useRef, useState } from "react";

/** A toast on screen. `kind` becomes the block's second class ("ok" or "err", or a notice's own). */
interface Toast {
  message: string;
  kind: string;
}

/** Shows a toast, replacing the one on screen; the kind is "ok" when not given. */
export type ShowToast = (message: string, kind?: string) => void;

const shortestToastMs = 3200;
const longestToastMs = 12_000;
const msPerCharacter = 60;

/** How long a toast stays: 60 ms per UTF-16 unit, from 3,200 to 12,000 ms. */
function toastDurationMs(message: string): number {
  return Math.min(longestToastMs, Math.max(shortestToastMs, msPerCharacter * message.length));
}

/**
 * The toast a notice event's detail asks for: a bare text is an error, a record with a
 * non-empty `message` keeps its own `kind` ("err" when it has none); anything else is nothing.
 */
export function toastOfNotice(detail: unknown): Toast | null {
  if (typeof detail === "string") return { message: detail, kind: "err" };
  if (typeof detail !== "object" || detail === null) return null;
  const { message, kind } = detail as { message?: unknown; kind?: unknown };
  if (typeof message !== "string" || message === "") return null;
  return { message, kind: typeof kind === "string" ? kind : "err" };
}

/** A toast as drawn: `serial` changes with every toast, so a replacement enters afresh. */
interface ShownToast extends Toast {
  serial: number;
}

/** The frame's toast state; `showToast` keeps its identity for the component's life. */
export function useToast(): { toast: ShownToast | null; showToast: ShowToast } {
  const [toast, setToast] = useState<ShownToast | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const serial = useRef(0);

  const showToast = useCallback<ShowToast>((message, kind = "ok") => {
    if (timer.current !== null) clearTimeout(timer.current);
    serial.current += 1;
    setToast({ message, kind, serial: serial.current });
    timer.current = setTimeout(() => {
      timer.current = null;
      setToast(null);
    }, toastDurationMs(message));
  }, []);

  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
      timer.current = null;
    },
    [],
  );

  return { toast, showToast };
}
