import { describe, expect, it } from "vitest";
import { boardInline, markdownToBoardDocument, type BoardBlock, type BoardMark, type BoardText } from "./boardDocument";

// Node builders in the board's own shapes, to keep the tables readable.
const t = (text: string): BoardText => ({ type: "text", text });
const m = (text: string, mark: BoardMark): BoardText => ({ type: "text", text, marks: [mark] });
const bold = (text: string) => m(text, { type: "bold" });
const italic = (text: string) => m(text, { type: "italic" });
const strike = (text: string) => m(text, { type: "strike" });
const code = (text: string) => m(text, { type: "code" });
const link = (text: string, href: string) => m(text, { type: "link", attrs: { href } });
const p = (...content: BoardText[]) => ({ type: "paragraph" as const, content });
const h = (level: number, ...content: BoardText[]): BoardBlock => ({ type: "heading", attrs: { level }, content });
const li = (text: string) => ({ type: "listItem" as const, content: [p(t(text))] as [ReturnType<typeof p>] });
const bullets = (...items: string[]): BoardBlock => ({ type: "bulletList", content: items.map(li) });
const numbers = (...items: string[]): BoardBlock => ({ type: "orderedList", content: items.map(li) });
const tasks = (...items: [boolean, string][]) => ({
  type: "taskList" as const,
  content: items.map(([checked, text]) => ({
    type: "taskItem" as const,
    attrs: { checked },
    content: [text === "" ? p() : p(t(text))] as [ReturnType<typeof p>],
  })),
});
const fenced = (text: string, language?: string): BoardBlock => ({
  type: "codeBlock",
  attrs: language === undefined ? {} : { language },
  content: [t(text)],
});
const quote = (text: string): BoardBlock => ({ type: "blockquote", content: [p(t(text))] });
const pill = (
  title: string,
  checked: boolean,
  ...content: (ReturnType<typeof p> | ReturnType<typeof tasks>)[]
): BoardBlock => ({
  type: "capsule",
  attrs: { title, checked, collapsed: false },
  content,
});

const blocks = (text: string) => markdownToBoardDocument(text).doc.content;

describe("markdownToBoardDocument", () => {
  it.each<[string, string, BoardBlock[]]>([
    // headings
    ["a heading and a paragraph", "# Plan\ntexto", [h(1, t("Plan")), p(t("texto"))]],
    ["six marks", "###### seis", [h(6, t("seis"))]],
    ["seven marks are text", "####### siete", [p(t("####### siete"))]],
    ["a mark without a blank after it is text", "#pegado", [p(t("#pegado"))]],
    ["an empty heading", "# ", [h(1, t(" "))]],
    ["an indented mark is text", "  # no", [p(t("  # no"))]],
    // paragraphs
    ["lines in a row", "uno\ndos", [p(t("uno\ndos"))]],
    ["CR LF line ends", "uno\r\ndos\r\n\r\ntres", [p(t("uno\ndos")), p(t("tres"))]],
    [
      "a paragraph ends where another block starts",
      "texto\n# T\nmás\n- ítem\n1. n\n> q",
      [p(t("texto")), h(1, t("T")), p(t("más")), bullets("ítem"), numbers("n"), quote("q")],
    ],
    // lists and tasks
    ["a checked task", "- [x] hecho", [tasks([true, "hecho"])]],
    ["tasks of every marker and box", "* [ ] a\n+ [X] b\n  - [ ]  c", [tasks([false, "a"], [true, "b"], [false, "c"])]],
    ["an empty box with nothing after it is a bullet", "- [ ]", [bullets("[ ]")]],
    ["a task with an empty text", "- [ ] ", [tasks([false, ""])]],
    ["numbers are not kept", "1. uno\n3. tres", [numbers("uno", "tres")]],
    ["indentation does not nest", "- a\n    - b\n* c", [bullets("a", "b", "c")]],
    ["a task line ends a bullet list", "- a\n- [x] b\n- c", [bullets("a"), tasks([true, "b"]), bullets("c")]],
    ["a dash alone is text", "-\n---", [p(t("-\n---"))]],
    // quotes
    ["quote lines in one paragraph", "> uno\n>dos\n  >  tres", [quote("uno dos  tres")]],
    // code
    [
      "a fenced block with its language",
      "```ts \nconst a = 1;\n\n**no**\n```\ndespués",
      [fenced("const a = 1;\n\n**no**", "ts"), p(t("después"))],
    ],
    ["a fence that is never closed", "```\nuno\n\ndos", [fenced("uno\n\ndos")]],
    ["an empty fence", "```\n```", [fenced(" ")]],
    ["an indented fence", "  ```py\nx\n  ```", [fenced("x", "py")]],
  ])("reads %s", (_case, text, expected) => {
    expect(blocks(text)).toEqual(expected);
  });

  it.each<[string, string, BoardBlock[]]>([
    [
      "a ticked pill with two body lines, ended by a blank line",
      ":::pill [x] Compras\n  leche\n  - [ ] pan\n\n  fuera",
      [pill("Compras", true, p(t("leche")), tasks([false, "pan"])), p(t("  fuera"))],
    ],
    [
      "headings, lists and fences in a body are text",
      ":::pill [ ] T\n  # no\n  - uno\n  ```",
      [pill("T", false, p(t("# no\n- uno\n```")))],
    ],
    [
      "a task line ends a body paragraph",
      ":::pill [ ] T\n  a\n  * [x] b\n  c",
      [pill("T", false, p(t("a")), tasks([true, "b"]), p(t("c")))],
    ],
    ["a pill without a body", ":::pill [ ] Vacía\ntexto", [pill("Vacía", false, p()), p(t("texto"))]],
    [
      "an indented pill takes the lines of its own indent",
      "  :::pill [ ] T\n    dentro\n  afuera",
      [pill("T", false, p(t("dentro"))), p(t("  afuera"))],
    ],
  ])("reads %s", (_case, text, expected) => {
    expect(blocks(text)).toEqual(expected);
  });

  it("gives one empty paragraph for a note without blocks, and passes the text on as it is", () => {
    expect(markdownToBoardDocument("")).toEqual({ doc: { type: "doc", content: [p()] }, plain: "" });
    expect(markdownToBoardDocument(" \r\n\t")).toEqual({ doc: { type: "doc", content: [p()] }, plain: " \r\n\t" });
  });

  it("writes the nodes' fields in the board's order", () => {
    const json = JSON.stringify(markdownToBoardDocument("# **a**\n- [x] b").doc);
    expect(json).toBe(
      '{"type":"doc","content":[' +
        '{"type":"heading","attrs":{"level":1},"content":[{"type":"text","text":"a","marks":[{"type":"bold"}]}]},' +
        '{"type":"taskList","content":[{"type":"taskItem","attrs":{"checked":true},"content":[{"type":"paragraph","content":[{"type":"text","text":"b"}]}]}]}' +
        "]}",
    );
  });
});

describe("boardInline", () => {
  it.each<[string, BoardText[]]>([
    ["", [t(" ")]],
    ["plano", [t("plano")]],
    ["**negrita_con_guion**", [bold("negrita_con_guion")]],
    ["uno_dos_tres", [t("uno"), italic("dos"), t("tres")]],
    ["`código *no*`", [code("código *no*")]],
    ["__b__ y ~~s~~ y *i*", [bold("b"), t(" y "), strike("s"), t(" y "), italic("i")]],
    // marks never nest: the inside of a mark is not read again
    ["**a _b_ c**", [bold("a _b_ c")]],
    ["~~a `b` c~~", [strike("a `b` c")]],
    // bold may cross a line end, italic may not
    ["**a\nb**", [bold("a\nb")]],
    ["a\n*b\nc*", [t("a\n*b\nc*")]],
    ["*sin cierre", [t("*sin cierre")]],
    ["**", [t("**")]],
    ["``", [t("``")]],
    // links: http, https and mailto only; a target with a blank is text
    ["ver [la guía](https://guias.example/f) hoy", [t("ver "), link("la guía", "https://guias.example/f"), t(" hoy")]],
    ["[a](HTTP://X.EXAMPLE)", [link("a", "HTTP://X.EXAMPLE")]],
    ["[escribime](mailto:ana@escuela.edu)", [link("escribime", "mailto:ana@escuela.edu")]],
    ["[la guía](https://guias.example/f g)", [t("[la guía](https://guias.example/f g)")]],
    ["[x](javascript:alert(1))", [t("[x](javascript:alert(1))")]],
    ["[nota](otra%20nota.md)", [t("[nota](otra%20nota.md)")]],
    ["[f](file:///etc/passwd)", [t("[f](file:///etc/passwd)")]],
    ["[d](data:text/html,hola)", [t("[d](data:text/html,hola)")]],
    ["[]()", [t("[]()")]],
  ])("reads %j", (text, expected) => {
    expect(boardInline(text)).toEqual(expected);
  });
});
