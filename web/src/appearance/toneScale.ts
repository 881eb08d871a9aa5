// The rules of the tone scale in the theme popover: where the pointer points, what the keys do,
// and the texts and skin of a tone.

/** A tone rounded and clamped to 0..100. */
export function clampTone(tone: number): number {
  return Math.min(100, Math.max(0, Math.round(tone)));
}

/** The tone under the pointer: its share of the scale's width, clamped to the scale. */
export function toneAtPointer(pointerX: number, left: number, width: number): number {
  if (!(width > 0)) return 0;
  return Math.round(100 * Math.min(1, Math.max(0, (pointerX - left) / width)));
}

/** The tone a key moves the saved tone to, or null for a key the scale does not take. */
export function toneAfterKey(key: string, savedTone: number): number | null {
  switch (key) {
    case "ArrowLeft":
    case "ArrowDown":
      return savedTone - 2;
    case "ArrowRight":
    case "ArrowUp":
      return savedTone + 2;
    case "Home":
      return 0;
    case "End":
      return 100;
    default:
      return null;
  }
}

/** The skin a chosen tone puts in force: the two ends are the built-in palettes. */
export function skinOfTone(tone: number): string | null {
  if (tone === 0) return "Corvela";
  if (tone === 100) return "Corvela claro";
  return null;
}

function side(tone: number): string {
  return tone <= 50 ? "Oscuro" : "Claro";
}

/** The popover's readout: "Oscuro · 30". */
export function toneReadout(tone: number): string {
  return `${side(tone)} · ${tone}`;
}

/** The slider's value text: "Oscuro, 30". */
export function toneValueText(tone: number): string {
  return `${side(tone)}, ${tone}`;
}

/** The thumb's border: light on the dark half, dark on the light half. */
export function thumbBorder(tone: number): string {
  return tone <= 50 ? "#f4f4f6" : "#17171a";
}
