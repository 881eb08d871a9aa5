// A view that draws a backdrop blur keeps the window compositing while the blur is shown.
import { useLayoutEffect } from "react";
import { holdCompositing } from "../shell/compositing";

/** Holds compositing while `shown`, from the first paint of the blur to its removal. */
export function useBackdropBlur(shown = true): void {
  useLayoutEffect(() => (shown ? holdCompositing() : undefined), [shown]);
}
