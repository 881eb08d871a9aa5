// Colours as the appearance keeps them: "#" and six lower-case hexadecimal digits. Parsing,
// writing and the plain sRGB helpers that do not go through OKLab.

/** A colour text: "#" followed by six lower-case hexadecimal digits. */
export type HexColor = string;

/** The three 8-bit channels of a colour. */
type Channels = readonly [red: number, green: number, blue: number];

const sixDigits = /^#[0-9a-f]{6}$/i;

/** True for "#" and exactly six hexadecimal digits, in any letter case. */
function isHexColor(value: unknown): value is HexColor {
  return typeof value === "string" && sixDigits.test(value);
}

/** The colour in lower case when it is "#" and six hexadecimal digits, else the fallback. */
export function normaliseHex(value: unknown, fallback: HexColor): HexColor {
  return isHexColor(value) ? value.toLowerCase() : fallback;
}

/** The channels of a six-digit colour. */
export function hexToChannels(colour: HexColor): Channels {
  const value = Number.parseInt(colour.slice(1, 7), 16);
  return [(value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff];
}

function channelHex(channel: number): string {
  const clamped = Math.min(255, Math.max(0, Math.round(channel)));
  return clamped.toString(16).padStart(2, "0");
}

/** The colour text of three channels, each rounded (halves up) and clamped to 0..255. */
export function channelsToHex([red, green, blue]: Channels): HexColor {
  return `#${channelHex(red)}${channelHex(green)}${channelHex(blue)}`;
}

/** An 8-bit channel decoded with the sRGB transfer curve: linear light, 0 to 1. */
export function srgbToLinear(channel: number): number {
  const value = channel / 255;
  return value <= 0.04045 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
}

/** The CSS form rgba(R, G, B, alpha), the channels in decimal. */
export function hexToRgba(colour: HexColor, alpha: number): string {
  const [red, green, blue] = hexToChannels(colour);
  return `rgba(${red}, ${green}, ${blue}, ${alpha})`;
}

/** Blends in sRGB, channel by channel on the 8-bit values, once for each amount. */
export function rgbSteps(from: HexColor, to: HexColor, amounts: readonly number[]): HexColor[] {
  const start = hexToChannels(from);
  const end = hexToChannels(to);
  return amounts.map((amount) => {
    const blend = (i: 0 | 1 | 2): number => start[i] * (1 - amount) + end[i] * amount;
    return channelsToHex([blend(0), blend(1), blend(2)]);
  });
}
