// Incremental parses of notes with very long blocks. After an edit, the Markdown parser looks
// back from the end of each reusable piece of the old tree for a blank line, reading the text
// 256 characters at a time; when that end lies inside a paragraph of millions of characters, it
// reads the whole paragraph back on every key. A piece that ends that far inside a paragraph is
// cut back to the paragraph's start first. Reusing less of the old tree never changes the new one.
import { Parser, TreeFragment, type Input, type PartialParse, type SyntaxNode } from "@lezer/common";

// The paragraph around the position just before `pos`, or null when the innermost block there
// is another one. Only a paragraph is read back through in search of a blank line; a list or a
// quote around that position is not, and cutting at its start would parse all of it again.
function paragraphBefore(fragment: TreeFragment, pos: number): SyntaxNode | null {
  for (let node: SyntaxNode | null = fragment.tree.resolveInner(pos, -1); node; node = node.parent) {
    if (node.type.is("Block")) return node.name === "Paragraph" ? node : null;
  }
  return null;
}

/**
 * The fragments with each one that ends `longest` or more characters inside a paragraph cut back
 * to that paragraph's start (left out when nothing stays before it).
 */
export function cutAtLongBlocks(fragments: readonly TreeFragment[], longest: number): readonly TreeFragment[] {
  let out: TreeFragment[] | null = null;
  fragments.forEach((fragment, index) => {
    // Only a fragment cut by an edit is searched back from its end, and only where a block that
    // long can end: resolving the end in the old tree would cost every key of a short note.
    const end = fragment.to + fragment.offset;
    const block = fragment.openEnd && end >= longest ? paragraphBefore(fragment, end) : null;
    if (!block || end - block.from < longest) {
      out?.push(fragment);
      return;
    }
    out ??= fragments.slice(0, index);
    const cut = block.from - fragment.offset;
    if (cut > fragment.from)
      out.push(new TreeFragment(fragment.from, cut, fragment.tree, fragment.offset, fragment.openStart, true));
  });
  return out ?? fragments;
}

/** A parser that hands `inner` the old tree's fragments cut at long blocks. */
export class LongBlockParser extends Parser {
  constructor(
    private readonly inner: Parser,
    private readonly longest: number,
  ) {
    super();
  }

  createParse(
    input: Input,
    fragments: readonly TreeFragment[],
    ranges: readonly { from: number; to: number }[],
  ): PartialParse {
    return this.inner.createParse(input, cutAtLongBlocks(fragments, this.longest), ranges);
  }
}
