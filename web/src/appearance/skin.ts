// The skin record: a named set of the 33 colours, and for the user's own also the type settings.
import type { Palette } from "./colorKeys";

/** The type settings a skin of the user's carries, with the bounds of the appearance record. */
export interface Typography {
  font: string;
  fontSize: number;
  lineHeight: number;
  headingScales: number[];
}

export interface Skin {
  /** At most `skinNameLimit` characters, unique among all skins in the locale's lower case. */
  name: string;
  /** Only built-in skins have one. */
  description?: string;
  colors: Palette;
  /** Only on the user's skins, and not on all of them. */
  typography?: Typography;
  builtIn: boolean;
}

export const skinNameLimit = 80;

/** The name compared as the locale's lower case. */
export function skinKey(name: string): string {
  return name.toLocaleLowerCase();
}
