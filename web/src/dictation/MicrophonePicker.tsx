// The dialog that chooses the dictation microphone among those the web view can see, with a
// live level for the chosen one. It never calls a command: only the remembered label reaches
// the native side, when the next dictation starts.
import { useEffect, useState } from "react";
import { startLevelPreview } from "./levelPreview";
import { rememberMicrophone, rememberedMicId } from "./rememberedMicrophone";
import "./MicrophonePicker.css";

export interface MicrophonePickerProps {
  onClose(): void;
}

interface MicrophoneEntry {
  deviceId: string;
  label: string;
}

const ACCESS_REFUSED_TEXT = "No se pudo acceder al micrófono. Revisá los permisos del sistema y volvé a intentar.";

/** The audio inputs in the web view's order; one without a label is named by its position. */
function microphoneEntries(devices: readonly MediaDeviceInfo[]): MicrophoneEntry[] {
  return devices
    .filter((device) => device.kind === "audioinput")
    .map((device, index) => ({ deviceId: device.deviceId, label: device.label || `Micrófono ${index + 1}` }));
}

async function listMicrophones(): Promise<MicrophoneEntry[] | "refused"> {
  try {
    // Labels are only given once access was granted; the stream itself is not needed.
    const access = await navigator.mediaDevices.getUserMedia({ audio: true });
    access.getTracks().forEach((track) => track.stop());
  } catch {
    return "refused";
  }
  try {
    return microphoneEntries(await navigator.mediaDevices.enumerateDevices());
  } catch {
    return [];
  }
}

export function MicrophonePicker({ onClose }: MicrophonePickerProps) {
  const [entries, setEntries] = useState<MicrophoneEntry[]>([]);
  const [chosen, setChosen] = useState<string | null>(() => rememberedMicId());
  const [level, setLevel] = useState(0);
  const [refused, setRefused] = useState(false);

  useEffect(() => {
    let open = true;
    void listMicrophones().then((found) => {
      if (!open) return;
      if (found === "refused") return setRefused(true);
      setEntries(found);
      // Shown and previewed, but not remembered until the user picks it.
      setChosen((current) => current ?? found[0]?.deviceId ?? null);
    });
    return () => {
      open = false;
    };
  }, []);

  useEffect(() => {
    if (chosen === null || refused) return;
    const preview = startLevelPreview(chosen, setLevel);
    return () => preview.stop();
  }, [chosen, refused]);

  const pick = (entry: MicrophoneEntry) => {
    setChosen(entry.deviceId);
    rememberMicrophone(entry.deviceId, entry.label);
  };

  return (
    <div
      className="modal-overlay"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div className="panel-modal mic-picker" role="dialog" aria-label="Seleccionar micrófono">
        <div className="panel-head">
          <span>🎙️ Seleccionar micrófono</span>
          <button type="button" className="modal-x" aria-label="Cerrar" onClick={onClose}>
            ✕
          </button>
        </div>
        {refused ? (
          <p className="panel-msg">{ACCESS_REFUSED_TEXT}</p>
        ) : (
          <>
            <div className="mic-list">
              {entries.length === 0 ? (
                <p className="panel-msg">Buscando micrófonos…</p>
              ) : (
                entries.map((entry) => (
                  <button
                    type="button"
                    key={entry.deviceId}
                    className={entry.deviceId === chosen ? "mic-item active" : "mic-item"}
                    onClick={() => pick(entry)}
                  >
                    <span className="mic-dot" />
                    <span className="mic-name">{entry.label}</span>
                    {entry.deviceId === chosen && <span className="mic-check">✓</span>}
                  </button>
                ))
              )}
            </div>
            <div className="level-row">
              <span className="level-label">Nivel</span>
              <div className="level-bar">
                <div className="level-fill" style={{ width: `${Math.round(level * 100)}%` }} />
              </div>
            </div>
            <p className="panel-hint">Hablá para probar. El micrófono elegido se usará al dictar.</p>
          </>
        )}
      </div>
    </div>
  );
}
