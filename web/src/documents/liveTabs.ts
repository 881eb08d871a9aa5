// A document that the editor is typing into: its record reads the text and the levels from the
// editor when someone reads them, instead of being replaced on every keystroke. Every reader
// (the snapshot, the saves, moves, refreshes, the views) therefore sees exactly what the editor
// holds, while typing itself costs the store nothing but its timers. Copying the record (as every
// store action does when it replaces a document) takes the text as it is at that moment.
import { contentFingerprint, type IndentLayout, type IndentLevel, type NoteTab } from "./noteTabs";

/** Where the editor's present text and levels of one document are read. */
export interface LiveText {
  /** The whole text now. */
  text(): string;
  /** The explicit levels now, each at a line start. */
  levels(): IndentLevel[];
}

/** What of a live record follows the editor. */
interface Following {
  live: LiveText;
  text: boolean;
  levels: boolean;
}

const following = new WeakMap<object, Following>();

/** What the record follows, when it is live. */
export function followingOf(tab: NoteTab): Following | undefined {
  return following.get(tab);
}

// The fingerprint is read for every layout written, so it is kept for the last text seen.
function fingerprintOf(live: LiveText): () => string {
  let text: string | null = null;
  let fingerprint = "";
  return () => {
    const now = live.text();
    if (now !== text) {
      text = now;
      fingerprint = contentFingerprint(now);
    }
    return fingerprint;
  };
}

/** A record of `tab` whose text (and levels, when `levels`) are read from `live`; `tab` may be live itself. */
export function liveTab(
  tab: NoteTab,
  live: LiveText,
  options: { text: boolean; levels: boolean; dirty: boolean },
): NoteTab {
  // A record that already follows the same editor is copied with its readers, without reading them.
  const record = (
    following.get(tab)?.live === live ? Object.defineProperties({}, Object.getOwnPropertyDescriptors(tab)) : { ...tab }
  ) as NoteTab;
  record.dirty = options.dirty;
  if (options.text) Object.defineProperty(record, "content", { get: () => live.text(), enumerable: true });
  if (options.levels) {
    Object.defineProperty(record, "indentLevels", { get: () => live.levels(), enumerable: true });
    record.indentModelVersion = 3;
  }
  following.set(record, { live, text: options.text, levels: options.levels });
  return record;
}

/** The layout remembered for a live record: its text's fingerprint and its levels, read when needed. */
export function liveLayout(tab: NoteTab): IndentLayout {
  const follow = following.get(tab);
  const layout = { indentLevels: [] as IndentLevel[] } as IndentLayout;
  const fingerprint = fingerprintOf(follow?.text ? follow.live : { text: () => tab.content, levels: () => [] });
  Object.defineProperty(layout, "fingerprint", { get: fingerprint, enumerable: true });
  Object.defineProperty(layout, "indentLevels", { get: () => tab.indentLevels ?? [], enumerable: true });
  if (tab.indentModelVersion === 3) layout.version = 3;
  return layout;
}

/** A plain copy of a record: its text and levels as they are now. */
export function settledTab(tab: NoteTab): NoteTab {
  return { ...tab };
}

/** A plain copy of a layout. */
export function settledLayout(layout: IndentLayout): IndentLayout {
  return { ...layout, indentLevels: layout.indentLevels };
}
