// Colour blending in OKLab, with the published matrices between linear sRGB, LMS and Lab. Colours
// outside the sRGB gamut are clipped channel by channel in linear light; there is no gamut mapping.
import { channelsToHex, hexToChannels, srgbToLinear, type HexColor } from "./hexColor";

/** A colour in OKLab: lightness and the two opponent axes. */
type Oklab = readonly [l: number, a: number, b: number];

function encode(linear: number): number {
  const value = Math.min(1, Math.max(0, linear));
  return value <= 0.0031308 ? 12.92 * value : 1.055 * value ** (1 / 2.4) - 0.055;
}

/** A colour's OKLab coordinates: sRGB decoded to linear light, then to LMS and Lab. */
export function hexToOklab(colour: HexColor): Oklab {
  const [red, green, blue] = hexToChannels(colour);
  const r = srgbToLinear(red);
  const g = srgbToLinear(green);
  const b = srgbToLinear(blue);
  const l = Math.cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const m = Math.cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const s = Math.cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return [
    0.2104542553 * l + 0.793617785 * m - 0.0040720468 * s,
    1.9779984951 * l - 2.428592205 * m + 0.4505937099 * s,
    0.0259040371 * l + 0.7827717662 * m - 0.808675766 * s,
  ];
}

/** The colour of OKLab coordinates, each linear channel clipped to 0..1 and rounded halves up. */
export function oklabToHex([lightness, a, b]: Oklab): HexColor {
  const l = (lightness + 0.3963377774 * a + 0.2158037573 * b) ** 3;
  const m = (lightness - 0.1055613458 * a - 0.0638541728 * b) ** 3;
  const s = (lightness - 0.0894841775 * a - 1.291485548 * b) ** 3;
  const red = 4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s;
  const green = -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s;
  const blue = -0.0041960863 * l - 0.7034186147 * m + 1.707614701 * s;
  return channelsToHex([encode(red) * 255, encode(green) * 255, encode(blue) * 255]);
}

/** Blends two colours in OKLab; amount is clamped to 0..1 (0 gives `from`, 1 gives `to`). */
export function mixOklab(from: HexColor, to: HexColor, amount: number): HexColor {
  const t = Math.min(1, Math.max(0, amount));
  const start = hexToOklab(from);
  const end = hexToOklab(to);
  const blend = (i: 0 | 1 | 2): number => start[i] + (end[i] - start[i]) * t;
  return oklabToHex([blend(0), blend(1), blend(2)]);
}
