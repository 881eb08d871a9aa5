// Names of the user's skins: unique among all skins, never a built-in name, at most 80 characters.
import { isBuiltInSkinName } from "./builtInSkins";
import { skinKey, skinNameLimit } from "./skin";

// Counted in characters (code points), so a cut never splits one.
function firstCharacters(text: string, count: number): string {
  return Array.from(text).slice(0, Math.max(0, count)).join("");
}

/** The length of a name in characters. */
export function nameLength(name: string): number {
  return Array.from(name).length;
}

/** The name cut to the limit of skin names. */
export function cutToLimit(name: string): string {
  return firstCharacters(name, skinNameLimit);
}

/**
 * A name not yet in `taken` (lower-case names, which the call adds to) and not built in: a
 * built-in name gets " (mío)", a taken one " 2", " 3" …, each time on the name as given, cut so
 * that name and suffix fit the limit.
 */
export function uniqueSkinName(name: string, taken: Set<string>): string {
  const withSuffix = (suffix: string): string =>
    firstCharacters(name, skinNameLimit - nameLength(suffix)).trimEnd() + suffix;
  let candidate = isBuiltInSkinName(name) ? withSuffix(" (mío)") : name;
  for (let i = 2; taken.has(skinKey(candidate)) || isBuiltInSkinName(candidate); i++) {
    candidate = withSuffix(` ${i}`);
  }
  taken.add(skinKey(candidate));
  return candidate;
}
