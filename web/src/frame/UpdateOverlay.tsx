// The update overlay of the main window: it checks for an update before the frame mounts, offers
// what later checks find, and shows the installation's progress and failures over the frame.
import { useContext, useEffect, useRef, useState, useSyncExternalStore, type ReactNode, type RefObject } from "react";
import { cardText } from "./updateCard";
import { createUpdateFlow, updateRecheckIntervalMs, type UpdateFlow } from "./updateFlow";
import { UpdateActions as Actions, UpdateProgress as Progress } from "./frameViews";
import { UpdateStepsContext } from "./updateServices";
import { useBackdropBlur } from "../widgets/backdropBlur";
import "./UpdateOverlay.css";

// While the card is shown no key reaches the frame behind it, and nothing closes the card.
function useKeysHeldByCard(card: RefObject<HTMLElement>, shown: boolean): void {
  useEffect(() => {
    if (!shown) return;
    const onKey = (event: KeyboardEvent): void => {
      const inside = event.target instanceof Node && card.current?.contains(event.target) === true;
      if (!inside) {
        event.preventDefault();
        event.stopPropagation();
      } else if (event.key === "Escape") {
        event.preventDefault();
      }
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [card, shown]);
}

// Once the frame is mounted: a check every 30 minutes and on the window's focus.
function useLaterChecks(flow: UpdateFlow, frameMounted: boolean): void {
  useEffect(() => {
    if (!frameMounted) return;
    const timer = setInterval(() => void flow.runUpdateCheck(false), updateRecheckIntervalMs);
    const onFocus = (): void => flow.windowFocused();
    window.addEventListener("focus", onFocus);
    return () => {
      clearInterval(timer);
      window.removeEventListener("focus", onFocus);
    };
  }, [flow, frameMounted]);
}

/**
 * Wraps the frame of the main window; mounts it only after the check at start. `flow` is a flow
 * the page started before its first drawing; without one the overlay makes its own over the
 * steps of `UpdateStepsContext` and starts it once mounted.
 */
export function UpdateOverlay({ children, flow: startedFlow }: { children: ReactNode; flow?: UpdateFlow }) {
  const steps = useContext(UpdateStepsContext);
  const [flow] = useState(() => startedFlow ?? createUpdateFlow(steps));
  const view = useSyncExternalStore(flow.subscribe, flow.view);
  const card = useRef<HTMLDivElement>(null);
  const shown = view.phase !== "idle";
  // Before the frame mounts the card stands on the page's plain background, which a blur leaves
  // as it is: the window then paints without composited layers, whose set-up at every start
  // held the page for hundreds of milliseconds at a time when no GPU is there.
  useBackdropBlur(shown && view.frameMounted);

  useEffect(() => flow.start(), [flow]);
  useLaterChecks(flow, view.frameMounted);
  useKeysHeldByCard(card, shown);
  useEffect(() => {
    if (view.phase !== "idle") card.current?.focus();
  }, [view.phase]);
  // The installer's views load as soon as the card shows, so that a short download still shows.
  useEffect(() => {
    if (!shown) return;
    void Progress.load();
    void Actions.load();
  }, [shown]);

  const text = view.phase === "idle" ? null : cardText(view.phase, view.failureText);
  const busy = view.phase === "checking" || view.phase === "downloading" || view.phase === "installing";
  return (
    <>
      {view.frameMounted && children}
      {text && (
        <div className="editor-update-overlay" role="dialog" aria-modal="true" aria-labelledby="editor-update-title">
          <div className="editor-update-card" ref={card} tabIndex={-1}>
            <div className="editor-update-mark" aria-hidden="true">
              ↻
            </div>
            <div>
              <h2 id="editor-update-title">{text.heading}</h2>
              <p>{text.paragraph}</p>
              {view.update && view.phase !== "checking" && (
                <span className="editor-update-version">Versión {view.update.version}</span>
              )}
              {(view.phase === "downloading" || view.phase === "installing") && <Progress view={view} />}
              {!busy && <Actions view={view} flow={flow} />}
            </div>
          </div>
        </div>
      )}
    </>
  );
}
