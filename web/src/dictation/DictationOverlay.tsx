// The dictation card over the editor: a live meter while recording, a spinner while the
// native side transcribes. The text reaches the editor through the page event `pageEvent.insertText`.
import { useEffect, useRef, useState } from "react";
import { DictationSession, type DictationView } from "./dictationSession";
import type { VoiceCommands } from "./voiceCommands";
import { useBackdropBlur } from "../widgets/backdropBlur";
import "./DictationOverlay.css";

export interface DictationOverlayProps {
  /** The dictation commands: the shell's, or a page's outside it; the frame chooses. */
  voice: VoiceCommands;
  /** The overlay is done; the frame removes it. */
  onClose(): void;
  /** A text for an error toast. */
  onError(text: string): void;
}

const BAR_COUNT = 9;

/** Minutes and seconds, each at least two digits. */
export function formatElapsed(seconds: number): string {
  const two = (n: number) => String(n).padStart(2, "0");
  return `${two(Math.floor(seconds / 60))}:${two(seconds % 60)}`;
}

export function DictationOverlay({ voice, onClose, onError }: DictationOverlayProps) {
  const [view, setView] = useState<DictationView>({ phase: "recording", meter: 0, elapsedSeconds: 0 });
  const callbacks = useRef({ onClose, onError });
  callbacks.current = { onClose, onError };
  const session = useRef<DictationSession | null>(null);
  useBackdropBlur();

  useEffect(() => {
    const current = new DictationSession(
      {
        onView: setView,
        onError: (text) => callbacks.current.onError(text),
        onClose: () => callbacks.current.onClose(),
      },
      voice,
    );
    session.current = current;
    current.open();
    return () => current.remove();
  }, [voice]);

  return (
    <div className="dictation-overlay">
      <div className="dictation-card" role="dialog" aria-label="Dictado">
        {view.phase === "recording" ? (
          <>
            <div className="dict-pulse" style={{ transform: `scale(${1 + view.meter * 0.8})` }} aria-hidden="true">
              🎤
            </div>
            <div className="dict-time">{formatElapsed(view.elapsedSeconds)}</div>
            <div className="dict-bars" aria-hidden="true">
              {Array.from({ length: BAR_COUNT }, (_, i) => (
                <span
                  key={i}
                  className="dict-bar"
                  style={{ height: `${10 + Math.min(1, view.meter * (0.6 + i * 0.12)) * 38}px` }}
                />
              ))}
            </div>
            <p className="dict-hint">Hablá… se detiene solo tras un silencio.</p>
            <div className="dict-actions">
              <button type="button" className="btn-ghost" onClick={() => session.current?.cancel()}>
                Cancelar
              </button>
              <button type="button" className="btn-primary" onClick={() => session.current?.stop()}>
                Listo
              </button>
            </div>
          </>
        ) : (
          <>
            <div className="dict-spinner" aria-hidden="true" />
            <p className="dict-hint">Transcribiendo…</p>
          </>
        )}
      </div>
    </div>
  );
}
