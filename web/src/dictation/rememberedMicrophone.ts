// The microphone chosen in the picker, shared with the overlay through local storage. A
// storage that cannot be read counts as nothing stored; a failed write is let go.

export const MIC_ID_KEY = "corvela_editor_mic_id";
export const MIC_LABEL_KEY = "corvela_editor_mic_label";

function read(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** The web view's id of the chosen microphone. */
export function rememberedMicId(): string | null {
  return read(MIC_ID_KEY);
}

/** Its label as the picker showed it: what the overlay sends as the device name. */
export function rememberedMicLabel(): string | null {
  return read(MIC_LABEL_KEY);
}

export function rememberMicrophone(deviceId: string, label: string): void {
  try {
    localStorage.setItem(MIC_ID_KEY, deviceId);
    localStorage.setItem(MIC_LABEL_KEY, label);
  } catch {
    // Not remembered: the next dictation uses the native side's choice.
  }
}
