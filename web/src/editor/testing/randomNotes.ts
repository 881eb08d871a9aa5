// For tests: seeded random notes and edits built from lines that stress the line passes (fences,
// pills, headings, lists, links, HTML blocks), the same on every run.
import type { ChangeSpec, Text } from "@codemirror/state";

/** A small seeded generator (mulberry32) of numbers from 0 to 1. */
export function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const lines = [
  "",
  "  ",
  "\r",
  "texto con [a](a.md) y más",
  "- item [b](b.md)",
  "  - anidado",
  "1. primero https://escuela.example/x",
  "- [ ] tarea",
  "```",
  "  ```",
  "```js",
  "~~~",
  "````",
  "    código",
  ":::pill [ ] título",
  ":::pill [x] ",
  "  :::pill [ ] dentro",
  "  cuerpo",
  "    más adentro",
  "  # en la píldora",
  "# Título",
  "## Dos",
  "#pegado",
  "###### seis",
  "   ##### cinco",
  "<!-- comentario",
  "-->",
  "[ref]: ref.md",
  "ver [ref] y [x](x.md)",
  "> cita",
  "![foto](foto.png)",
];

/** A note of `count` lines drawn from the stressing lines. */
export function randomNote(next: () => number, count: number): string {
  return Array.from({ length: count }, () => lines[Math.floor(next() * lines.length)]!).join("\n");
}

const pieces = [
  "x",
  " ",
  "\n",
  "\n\n",
  "#",
  "`",
  "```",
  "[",
  "]",
  "(",
  ")",
  "<!--",
  "-->",
  "  ",
  ":::pill [ ] ",
  "- ",
  "[ref]",
];

/** One random change of `doc`: a deletion, an insertion or a replacement. */
export function randomEdit(next: () => number, doc: Text): ChangeSpec {
  const from = Math.floor(next() * (doc.length + 1));
  const to = Math.min(doc.length, from + (next() < 0.5 ? 0 : Math.floor(next() * 30)));
  const insert =
    next() < 0.3
      ? ""
      : next() < 0.5
        ? randomNote(next, 1 + Math.floor(next() * 3))
        : pieces[Math.floor(next() * pieces.length)]!;
  return { from, to, insert };
}
