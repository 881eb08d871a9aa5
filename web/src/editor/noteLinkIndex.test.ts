import { EditorState, type ChangeSpec, type Text } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { scanLinks } from "../documents/linkScanner";
import { sectionStarts } from "./linkSections";
import { noteLinkIndex } from "./noteLinkIndex";

// Lines that stress what the block parser carries from one line to the next: fences inside and
// outside lists and pills, HTML blocks that only their end closes, references and definitions.
const lines = [
  "",
  "  ",
  "\r",
  "texto con [a](a.md) y más",
  "ver [Plan](Plan_files/plan.pdf).",
  "- item [b](b.md)",
  "  - anidado [c](<c d.md>)",
  "1. primero https://escuela.example/x",
  "```",
  "  ```",
  "```js",
  "~~~",
  "````",
  "    código [d](d.md)",
  ":::pill [ ] título [e](e.md)",
  ":::pill [x] ",
  "  cuerpo [f](f.md)",
  "    más adentro [g](g.md)",
  "  ```",
  "<!-- comentario",
  "-->",
  "<!-- cerrado --> [h](h.md)",
  "<pre>",
  "</pre>",
  "[ref]: ref.md",
  "[otra]: <o t.md>",
  "ver [ref] y [nada] y [x](x.md)",
  "[a [b] c](d.md)",
  "> cita [i](i.md)",
  ">",
  "![foto](foto.png)",
  '<img src="img.png" width="40"><!---->',
  "# Título [j](j.md)",
  "texto\r",
  "| a | b |",
  "|---|---|",
  "`código [k](k.md)`",
  "<https://example.org>",
];

function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function note(next: () => number, count: number): string {
  return Array.from({ length: count }, () => lines[Math.floor(next() * lines.length)]!).join("\n");
}

function randomEdit(next: () => number, doc: Text): ChangeSpec {
  const from = Math.floor(next() * (doc.length + 1));
  const to = Math.min(doc.length, from + (next() < 0.5 ? 0 : Math.floor(next() * 30)));
  const pieces = ["x", " ", "\n", "\n\n", "`", "```", "[", "]", "(", ")", "<!--", "-->", "  ", ":::pill [ ] ", "- ", "[ref]"];
  const insert = next() < 0.3 ? "" : next() < 0.5 ? note(next, 1 + Math.floor(next() * 3)) : pieces[Math.floor(next() * pieces.length)]!;
  return { from, to, insert };
}

describe("the link index of an edited note", () => {
  it("equals a reading of the whole text after every random edit", () => {
    const next = random(20240611);
    for (let round = 0; round < 40; round++) {
      let state = EditorState.create({ doc: note(next, 30), extensions: [noteLinkIndex, EditorState.lineSeparator.of("\n")] });
      for (let edit = 0; edit < 25; edit++) {
        // Reading only a part first leaves other stretches unread, as in a real view.
        const part = Math.floor(next() * (state.doc.length + 1));
        state.field(noteLinkIndex).between(part, part);
        state = state.update({ changes: randomEdit(next, state.doc) }).state;
        const index = state.field(noteLinkIndex);
        const text = state.doc.toString();
        expect(index.sections.starts, `stretches after edit ${edit} of round ${round}`).toEqual(sectionStarts(state.doc).starts);
        expect(index.between(0, state.doc.length), `links after edit ${edit} of round ${round}:\n${text}`).toEqual(scanLinks(text));
      }
    }
  });
});
