// For tests: a plain reading of a note's lines, one pattern per kind of line and the text split
// anew, to check the editor's line pass against; and notes made of the lines that are hardest
// for it to read alike.
import { parsePillHeader, pillBodyPrefix } from "../../documents/pillHeader";
import type { PillBlock } from "../lines";
import { randomNote } from "./randomNotes";

const opening = /^ {0,3}(`{3,}|~{3,})(.*)$/;
const closing = /^ {0,3}(`{3,}|~{3,})[ \t]*$/;
const heading = /^ {0,3}(#{1,5})(?!#)/;

/** What the line pass must find in `text`, with arrays indexed by line number as in the pass. */
export function referencePass(text: string) {
  const pills: PillBlock[] = [];
  const pillOfLine = [-1];
  const fenced = [0];
  const headings: [number, number][] = [];
  let fence: string | null = null;
  let pill: PillBlock | null = null;
  let from = 0;
  text.split("\n").forEach((line, index) => {
    const n = index + 1;
    let inPill = -1;
    let inFence = 0;
    if (pill && line.startsWith(pill.bodyPrefix)) {
      pill.lastLine = n;
      inPill = pills.length - 1;
    } else if (fence !== null) {
      pill = null;
      inFence = 1;
      const close = closing.exec(line);
      if (close && close[1]![0] === fence[0] && close[1]!.length >= fence.length) fence = null;
    } else {
      pill = null;
      const open = opening.exec(line);
      const header = parsePillHeader(line);
      const marks = heading.exec(line);
      if (open && !(open[1]![0] === "`" && open[2]!.includes("`"))) {
        fence = open[1]!;
        inFence = 1;
      } else if (header) {
        pill = {
          headerLine: n,
          headerFrom: from,
          headerTo: from + line.length,
          markerFrom: from + header.indent.length,
          prefixTo: from + header.prefixLength,
          titleFrom: from + header.prefixLength,
          checkFrom: from + header.checkOffset,
          indent: header.indent,
          bodyPrefix: pillBodyPrefix(header.indent),
          checked: header.checked,
          title: header.title,
          lastLine: n,
        };
        pills.push(pill);
        inPill = pills.length - 1;
      } else if (marks) {
        headings.push([n, marks[1]!.length]);
      }
    }
    pillOfLine.push(inPill);
    fenced.push(inFence);
    from += line.length + 1;
  });
  return { pills, pillOfLine, fenced, headings };
}

const long = "palabra ".repeat(80);
// Lines whose first characters are close to those of a fence, a pill header or a heading.
const trickyLines = [
  "\t# tabulado",
  "    # cuatro espacios",
  "   # tres espacios",
  "####### siete",
  "#####",
  "#",
  " #",
  "# título\r",
  "```\r",
  "``` \t",
  "```a`b",
  "~~~`a`",
  "~~~~ ",
  "``",
  "~~",
  "\t```",
  "    ```",
  "   ~~~",
  ":::pill",
  ":::pillx [ ] t",
  ":::pill  [X]   título",
  "\t:::pill [ ] tab",
  "     :::pill [ ] cinco",
  ":::pill [ ] t\r",
  "\t  cuerpo",
  "  cuerpo\r",
  "    ```",
  "> # cita",
  "- # lista",
  "1. [ ] tarea",
  "\r\r",
  `# ${long}`,
  `:::pill [ ] ${long}`,
  `\`\`\`${long}`,
  `  ${long}`,
  long,
];

/** A note of about `count` lines mixing the stressing lines of `randomNote` with the tricky ones. */
export function trickyNote(next: () => number, count: number): string {
  const lines: string[] = [];
  while (lines.length < count) {
    if (next() < 0.5) lines.push(trickyLines[Math.floor(next() * trickyLines.length)]!);
    else lines.push(randomNote(next, 1));
  }
  return lines.join("\n");
}
