// Sorting a long listing by name in the order of a collator, without asking the collator for
// every comparison: a collator's comparison is several times slower than comparing two plain
// strings, and a folder of 50,000 notes needs about 800,000 of them.
//
// Each name gets a key whose plain string order is the collator's: its characters ranked as the
// collator ranks them one by one, a run of digits as its number. The keyed order is then checked
// against the collator pair by pair. A name with a character the ranks do not cover, or a pair
// the check finds out of order (a locale's contraction, say), sends the listing to the
// collator's own sort, so the answer is always the collator's stable order.
import { sortInSlices, workSlices, type SliceClock } from "./slicedWork";

/** What is sorted: folders before notes, each group by name. */
export interface NamedEntry {
  name: string;
  isDir: boolean;
}

// A listing this short is sorted by the collator at once: keys would not pay for themselves.
const keyedFrom = 513;
// How many entries a loop takes between two looks at the clock.
const stride = 1024;

// The characters ranked: printable ASCII without the digits (a run of digits is a number, ranked
// as "0"), and the accented Latin letters and marks of Latin-1.
function rankedCharacters(): string[] {
  const chars: string[] = [];
  for (let code = 0x20; code <= 0x7e; code++) if (code < 0x30 || code > 0x39) chars.push(String.fromCharCode(code));
  chars.push("0", "¡", "¿", "«", "»");
  for (let code = 0xc0; code <= 0xff; code++) {
    const char = String.fromCharCode(code);
    // Only letters made of a base letter and one mark (á, ñ, ü): "æ" or "ß" weigh as two letters.
    if (char.normalize("NFD").length === 2) chars.push(char);
  }
  return chars;
}

const firstRankCode = 0x30;
const numberCode = 0x2f;

/** The ranks of the characters the collator weighs alone, as the characters that stand for them in keys. */
function rankTable(collator: Intl.Collator): Map<string, string> {
  const chars = rankedCharacters().filter((char) => collator.compare(char, "") !== 0);
  chars.sort((a, b) => collator.compare(a, b));
  const table = new Map<string, string>();
  let rank = 0;
  for (let at = 0; at < chars.length; at++) {
    if (at > 0 && collator.compare(chars[at - 1]!, chars[at]!) !== 0) rank++;
    table.set(chars[at]!, String.fromCharCode(firstRankCode + rank));
  }
  return table;
}

const isDigit = (code: number): boolean => code >= 0x30 && code <= 0x39;

/**
 * A maker of keys for the collator: a name's key, or null when the name holds a character the
 * ranks do not cover. Two keys compare as the collator is expected to compare their names.
 */
export function nameKeys(collator: Intl.Collator): (name: string) => string | null {
  const table = rankTable(collator);
  const digitRank = table.get("0");
  return (name) => {
    let key = "";
    for (let at = 0; at < name.length;) {
      if (isDigit(name.charCodeAt(at))) {
        if (digitRank === undefined) return null;
        // A number: the rank of digits, how many digits it has without leading zeros, the digits.
        let start = at;
        while (at < name.length && isDigit(name.charCodeAt(at))) at++;
        while (start < at - 1 && name.charCodeAt(start) === 0x30) start++;
        const digits = name.charCodeAt(start) === 0x30 ? "" : name.slice(start, at);
        key += digitRank + String.fromCharCode(numberCode + 1 + digits.length) + digits;
        continue;
      }
      const char = table.get(name[at]!);
      if (char === undefined) return null;
      key += char;
      at++;
    }
    return key;
  };
}

const makers = new WeakMap<Intl.Collator, (name: string) => string | null>();

function keysOf(collator: Intl.Collator): (name: string) => string | null {
  let maker = makers.get(collator);
  if (maker === undefined) makers.set(collator, (maker = nameKeys(collator)));
  return maker;
}

/** Folders before notes, then by name in the collator's order. */
export function foldersFirst(collator: Intl.Collator): (a: NamedEntry, b: NamedEntry) => number {
  return (a, b) => (a.isDir !== b.isDir ? (a.isDir ? -1 : 1) : collator.compare(a.name, b.name));
}

// The entries in keyed order, or null when a name has no key or the collator disagrees somewhere.
async function keyedOrder<T extends NamedEntry>(
  entries: readonly T[],
  collator: Intl.Collator,
  clock?: SliceClock,
): Promise<T[] | null> {
  const slices = workSlices(clock);
  const keyOf = keysOf(collator);
  const keys: string[] = new Array<string>(entries.length);
  for (let at = 0; at < entries.length; at++) {
    if (at % stride === stride - 1 && slices.due()) await slices.pause();
    const key = keyOf(entries[at]!.name);
    if (key === null) return null;
    keys[at] = (entries[at]!.isDir ? "0" : "1") + key;
  }
  const places = Array.from({ length: entries.length }, (_, at) => at);
  const order = await sortInSlices(places, (a, b) => (keys[a]! < keys[b]! ? -1 : keys[a]! > keys[b]! ? 1 : 0), clock);
  // The keyed order is the collator's stable order when every neighbour pair is in the
  // collator's order, and pairs it calls equal keep the order they were given in.
  const compare = foldersFirst(collator);
  for (let at = 1; at < order.length; at++) {
    if (at % stride === 0 && slices.due()) await slices.pause();
    const sign = compare(entries[order[at - 1]!]!, entries[order[at]!]!);
    if (sign > 0 || (sign === 0 && order[at - 1]! > order[at]!)) return null;
  }
  return order.map((at) => entries[at]!);
}

/**
 * The entries with folders first, each group by name in the collator's order, stably, as
 * `[...entries].sort(foldersFirst(collator))` would order them; the page is given back between
 * slices of the work. The given array is left as it was.
 */
export async function sortByName<T extends NamedEntry>(
  entries: readonly T[],
  collator: Intl.Collator,
  clock?: SliceClock,
): Promise<T[]> {
  const compare = foldersFirst(collator);
  if (entries.length < keyedFrom) return [...entries].sort(compare);
  return (await keyedOrder(entries, collator, clock)) ?? sortInSlices(entries, compare, clock);
}
