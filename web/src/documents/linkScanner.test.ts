import { describe, expect, it } from "vitest";
import { linksOf, readLinksInTree, readLinksPlainly, scanLinks, type LinkOccurrence } from "./linkScanner";
import { noteMarkdownParser } from "./markdownParser";
import { parsePillHeader, pillBodyPrefix } from "./pillHeader";

/** Each occurrence with the text of its ranges, which reads better than offsets. */
function scanned(text: string) {
  return scanLinks(text).map((found: LinkOccurrence) => ({
    destination: text.slice(found.from, found.to),
    autolink: found.autolink,
    ...(found.link ? { link: text.slice(found.link.from, found.link.to) } : {}),
    ...(found.image
      ? {
          image: text.slice(found.image.from, found.image.to),
          alt: found.image.alt,
          ...(found.image.title !== undefined ? { title: found.image.title } : {}),
          ...(found.image.width !== undefined ? { width: found.image.width } : {}),
        }
      : {}),
  }));
}

describe("scanLinks: link and image forms", () => {
  it("finds an inline link written in angle brackets, brackets included", () => {
    expect(scanned('Mirá [la clase](<Clase 1.md> "t") hoy')).toEqual([
      { destination: "<Clase 1.md>", autolink: false, link: '[la clase](<Clase 1.md> "t")' },
    ]);
  });

  it("finds an image with its alt text and its title without quotes", () => {
    expect(scanned('![una *foto*](adj/f.png "Mi título")')).toEqual([
      {
        destination: "adj/f.png",
        autolink: false,
        image: '![una *foto*](adj/f.png "Mi título")',
        alt: "una *foto*",
        title: "Mi título",
      },
    ]);
  });

  it("finds a reference definition as a plain destination", () => {
    expect(scanned("[r]: otra.md\n\nver [r]")).toEqual([{ destination: "otra.md", autolink: false }]);
  });

  it("finds an image inside a link before the link's own destination", () => {
    expect(scanned("[![a](i.png)](n.md)")).toEqual([
      { destination: "i.png", autolink: false, image: "![a](i.png)", alt: "a" },
      { destination: "n.md", autolink: false, link: "[![a](i.png)](n.md)" },
    ]);
  });

  // A bracketed text inside a link's text is a reference only when its definition exists
  // somewhere in the note, before or after it; otherwise its brackets are plain text.
  it.each([
    ["Ver [Clase [2024]](clase.md).", [{ destination: "clase.md", autolink: false, link: "[Clase [2024]](clase.md)" }]],
    ["[[Nota]](nota.md)", [{ destination: "nota.md", autolink: false, link: "[[Nota]](nota.md)" }]],
    ["[Tema [a [b]]](t.md)", [{ destination: "t.md", autolink: false, link: "[Tema [a [b]]](t.md)" }]],
    [
      "[![Foto [1]](f.png)](ficha.md)",
      [
        { destination: "f.png", autolink: false, image: "![Foto [1]](f.png)", alt: "Foto [1]" },
        { destination: "ficha.md", autolink: false, link: "[![Foto [1]](f.png)](ficha.md)" },
      ],
    ],
    ["[Unidad][2](u2.md)", [{ destination: "u2.md", autolink: false, link: "[2](u2.md)" }]],
    ["[a [b][]](c.md)", [{ destination: "c.md", autolink: false, link: "[a [b][]](c.md)" }]],
    ["[a [b][c]](d.md) [x [y]]", [{ destination: "d.md", autolink: false, link: "[a [b][c]](d.md)" }]],
    // Defined, the inner text is the link, and a link holds no other link.
    ["[2]: dos.md\n\n[Unidad][2](u2.md)", [{ destination: "dos.md", autolink: false }]],
    ["Ver [Clase [2024]](clase.md).\n\n[2024]: a.md", [{ destination: "a.md", autolink: false }]],
    ["[Nota  X]: n.md\n\n[[nota\nx]](otra.md)", [{ destination: "n.md", autolink: false }]],
    ["[b]: b.md\n\n[a [b][]](c.md)", [{ destination: "b.md", autolink: false }]],
  ])("reads the brackets of %j as CommonMark does", (text, found) => {
    expect(scanned(text)).toEqual(found);
  });

  it("finds an undefined reference's link inside a pill and an image tag's block", () => {
    const text = ':::pill [ ] T\n  ver [Clase [1]](c.md)\n\n<img src="i.png" width="5">\n[[x]](x.md)';
    expect(scanned(text).map((o) => o.destination)).toEqual(["c.md", "i.png", "x.md"]);
  });

  it.each([
    ["<https://x.org/a>", "https://x.org/a"],
    ["escribime a ana@escuela.edu hoy", "ana@escuela.edu"],
    ["ver www.escuela.edu/plan ya", "www.escuela.edu/plan"],
  ])("marks an address as an autolink in %j", (text, address) => {
    expect(scanned(text)).toEqual([{ destination: address, autolink: true }]);
  });

  it("marks an address that is the label of a link as an autolink, apart from the destination", () => {
    expect(scanned("[www.x.org](nota.md)")).toEqual([
      { destination: "www.x.org", autolink: true },
      { destination: "nota.md", autolink: false, link: "[www.x.org](nota.md)" },
    ]);
  });

  it("finds nothing inside fenced or inline code", () => {
    expect(scanned("```\n[a](b.md)\n```\n\n`[c](d.md)`\n\n~~~\n![](e.png)\n~~~")).toEqual([]);
  });
});

describe("scanLinks: sized image tags", () => {
  it("finds the src of a tag in running text, the image running through the empty comment", () => {
    const text = 'Foto: <img src="adj/f.png" width="320" alt="A" title="T"><!----> fin';
    expect(scanned(text)).toEqual([
      {
        destination: "adj/f.png",
        autolink: false,
        image: '<img src="adj/f.png" width="320" alt="A" title="T"><!---->',
        alt: "A",
        title: "T",
        width: 320,
      },
    ]);
  });

  it("finds a tag that opens an HTML block", () => {
    expect(scanned('<img src="a.png" width="7">\n\ntexto')).toEqual([
      { destination: "a.png", autolink: false, image: '<img src="a.png" width="7">', alt: "", width: 7 },
    ]);
  });

  it.each([
    ['x <img src="a.png" width="0320"> y', "a width with a leading zero"],
    ['x <img src="a.png" width="32" class="c"> y', "an extra attribute"],
    ['x <img width="32" src="a.png"> y', "another order"],
    ['x <img src="" width="32"> y', "an empty src"],
    ['x <img src="a.png" width="99999999999999999"> y', "a width beyond 2^53 − 1"],
  ])("finds nothing in %j (%s)", (text) => {
    expect(scanned(text)).toEqual([]);
  });
});

describe("scanLinks: pills", () => {
  it("finds a link on a pill body line at its offset in the note, not reading the body as code", () => {
    // Read as they stand, the header and its body would be an indented code block.
    const text = "Intro\n\n    :::pill [ ] Tarea\n      ver [plan](plan.md)\n      ![](f.png)\n";
    const found = scanLinks(text);
    expect(found.map((o) => text.slice(o.from, o.to))).toEqual(["plan.md", "f.png"]);
    expect(found[0]!.from).toBe(text.indexOf("plan.md"));
    expect(text.slice(found[0]!.link!.from, found[0]!.link!.to)).toBe("[plan](plan.md)");
  });

  it("ends the pill at the first line without its body prefix", () => {
    const text = ":::pill [x] A\n  [a](a.md)\n\n    [b](b.md)";
    // The last line is outside the pill: four spaces after a blank line are indented code.
    expect(scanned(text).map((o) => o.destination)).toEqual(["a.md"]);
  });

  it("does not open a pill for a header line inside a fenced block", () => {
    const text = "```\n:::pill [ ] x\n```\n    [a](a.md)";
    expect(scanned(text)).toEqual([]);
  });

  it("keeps a backtick line with another backtick from opening a fence", () => {
    const text = "``` a`b\n:::pill [ ] x\n  [a](a.md)";
    expect(scanned(text).map((o) => o.destination)).toEqual(["a.md"]);
  });
});

describe("readLinksInTree", () => {
  // A stretch is read from the tree only where the tree read the same text: not where a pill's
  // body prefixes are taken out first. [stretch, read from the tree]
  const stretches: [string, boolean][] = [
    ["texto [a](a.md)\n- [b](b.md)", true],
    ["dice :::pill [ ] sin ser cabecera [a](a.md)", true],
    [":::pill [ ] Título\n  cuerpo [a](a.md)", false],
    ["  :::pill [x] Título [a](a.md)", false],
  ];
  it.each(stretches)("%j", (stretch, fromTree) => {
    const reading = readLinksInTree(noteMarkdownParser.parse(stretch), stretch, 0);
    if (fromTree) expect(reading).toEqual(readLinksPlainly(stretch));
    else expect(reading).toBeNull();
  });
});

describe("linksOf", () => {
  it("scans each document object once", () => {
    let reads = 0;
    const document = {
      toString() {
        reads++;
        return "[a](a.md)";
      },
    };
    expect(linksOf(document)).toBe(linksOf(document));
    expect(reads).toBe(1);
    expect(linksOf({ toString: () => "[a](a.md)" })).not.toBe(linksOf(document));
  });
});

describe("parsePillHeader", () => {
  it.each([
    ["  :::pill [x] Tarea", { indent: "  ", checked: true, title: "Tarea", prefixLength: 14, checkOffset: 11 }],
    ["  :::pill  [X] Tarea", { indent: "  ", checked: true, title: "Tarea", prefixLength: 15, checkOffset: 12 }],
    [
      "\t:::pill [ ]   dos  blancos ",
      { indent: "\t", checked: false, title: "dos  blancos ", prefixLength: 15, checkOffset: 10 },
    ],
    [":::pill [ ]", { indent: "", checked: false, title: "", prefixLength: 11, checkOffset: 9 }],
  ])("reads %j", (line, header) => {
    expect(parsePillHeader(line)).toEqual(header);
  });

  it.each([":::pill[x] A", ":::pill [-] A", ":::pill [x] A\r", "x :::pill [ ] A", ":::pill [x] A\u2028B"])(
    "refuses %j",
    (line) => {
      expect(parsePillHeader(line)).toBeNull();
    },
  );

  it("gives the body prefix as the indent and two spaces", () => {
    expect(pillBodyPrefix("\t ")).toBe("\t   ");
  });
});
