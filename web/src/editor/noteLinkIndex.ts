// The links, images and addresses of a note, read stretch by stretch (linkSections.ts) and only
// when asked for: an edit reads again only the stretches it touched, and opening a long note
// reads only what is shown. The result equals `scanLinks` of the whole text.
import { StateField, type Text } from "@codemirror/state";
import {
  readLinksKnowing,
  readLinksPlainly,
  type LinkOccurrence,
  type PlainLinkReading,
  type TextRange,
} from "../documents/linkScanner";
import { sectionAt, sectionStarts, updateSections, type SectionStarts } from "./linkSections";

interface SectionReading {
  plain: PlainLinkReading;
  /** The reading that knows the note's labels, for a stretch that took brackets for references. */
  known?: { labels: string; found: LinkOccurrence[] };
}

function shifted(occurrence: LinkOccurrence, by: number): LinkOccurrence {
  const move = <T extends TextRange>(range: T): T => ({ ...range, from: range.from + by, to: range.to + by });
  const result = move(occurrence);
  if (occurrence.link) result.link = move(occurrence.link);
  if (occurrence.image) result.image = move(occurrence.image);
  return result;
}

/** The range a link occurrence takes in the text: the whole link or image, else itself. */
export function occurrenceRange(occurrence: LinkOccurrence): TextRange {
  return occurrence.link ?? occurrence.image ?? occurrence;
}

/** The stretches of one text and what has been read of them. */
export class LinkIndex {
  private labelSet: { key: string; labels: ReadonlySet<string> } | null = null;

  constructor(
    readonly doc: Text,
    readonly sections: SectionStarts,
    private readonly readings: (SectionReading | undefined)[],
  ) {}

  static of(doc: Text): LinkIndex {
    const sections = sectionStarts(doc);
    return new LinkIndex(doc, sections, new Array<SectionReading | undefined>(sections.starts.length));
  }

  /** The index of the text after a change, keeping the readings of the stretches it left alone. */
  update(changes: Parameters<typeof updateSections>[2], doc: Text): LinkIndex {
    const { sections, keptBefore, keptOldFrom, keptNewFrom } = updateSections(this.sections, this.doc, changes, doc);
    const readings = this.readings.slice(0, keptBefore);
    readings.length = sections.starts.length;
    for (let i = keptOldFrom, j = keptNewFrom; i < this.readings.length; i++, j++) readings[j] = this.readings[i];
    return new LinkIndex(doc, sections, readings);
  }

  private bounds(index: number): { from: number; to: number } {
    const { starts } = this.sections;
    return { from: starts[index]!, to: index + 1 < starts.length ? starts[index + 1]! - 1 : this.doc.length };
  }

  private reading(index: number): SectionReading {
    let reading = this.readings[index];
    if (!reading) {
      const { from, to } = this.bounds(index);
      reading = { plain: readLinksPlainly(this.doc.sliceString(from, to)) };
      this.readings[index] = reading;
    }
    return reading;
  }

  // The labels defined anywhere in the note: only stretches that may define any are read.
  private labels(): { key: string; labels: ReadonlySet<string> } {
    if (!this.labelSet) {
      const labels = new Set<string>();
      this.sections.defines.forEach((defines, index) => {
        if (defines) for (const label of this.reading(index).plain.labels) labels.add(label);
      });
      this.labelSet = { key: [...labels].sort().join("\n"), labels };
    }
    return this.labelSet;
  }

  private found(index: number): LinkOccurrence[] {
    const reading = this.reading(index);
    if (!reading.plain.sawReference) return reading.plain.found;
    const { key, labels } = this.labels();
    if (reading.known?.labels !== key) {
      const { from, to } = this.bounds(index);
      reading.known = { labels: key, found: readLinksKnowing(this.doc.sliceString(from, to), labels) };
    }
    return reading.known.found;
  }

  /** The occurrences whose range touches `from`…`to`, in text order. */
  between(from: number, to: number): LinkOccurrence[] {
    const out: LinkOccurrence[] = [];
    const last = sectionAt(this.sections, to);
    for (let index = sectionAt(this.sections, from); index <= last; index++) {
      const start = this.sections.starts[index]!;
      for (const occurrence of this.found(index)) {
        const range = occurrenceRange(occurrence);
        if (range.to + start >= from && range.from + start <= to) out.push(shifted(occurrence, start));
      }
    }
    return out;
  }
}

/** The link index of the current text. */
export const noteLinkIndex = StateField.define<LinkIndex>({
  create: (state) => LinkIndex.of(state.doc),
  update: (value, tr) => (tr.docChanged ? value.update(tr.changes, tr.state.doc) : value),
});
