import { describe, expect, it } from "vitest";
import { applyMoves, relinkContent, type PathMove } from "./linkRelinker";

function relinked(content: string, oldPath: string | null, newPath: string, moves?: PathMove[]): string {
  return relinkContent(content, oldPath, newPath, moves).content;
}

describe("relinkContent: nothing to do", () => {
  it.each([
    ["no old path", null, "C:\\notas\\n.md", undefined],
    ["an empty old path", "", "C:\\notas\\n.md", undefined],
    ["the same path without moves", "C:\\notas\\n.md", "C:\\notas\\n.md", undefined],
    ["the same path with an empty moves list", "C:\\notas\\n.md", "C:\\notas\\n.md", []],
  ])("with %s the text and change set stay empty", (_, oldPath, newPath, moves) => {
    const result = relinkContent("![](../img.png) [x](./a.md)", oldPath, newPath, moves);
    expect(result.content).toBe("![](../img.png) [x](./a.md)");
    expect(result.changes).toEqual([]);
    expect(result.mapPosition(7)).toBe(7);
  });
});

describe("relinkContent: the note itself moved", () => {
  const from = "C:\\notas\\a\\n.md";
  it.each([
    ["![](img.png)", "C:\\notas\\b\\n.md", "![](../a/img.png)"],
    ["[x](../b/x.md)", "C:\\notas\\b\\n.md", "[x](x.md)"],
    ["![](./foto.png)", "C:\\notas\\b\\n.md", "![](../a/foto.png)"],
    ["[x](<mi nota.md>)", "C:\\notas\\b\\n.md", "[x](<../a/mi%20nota.md>)"],
    ["[x](y.md?a=1&b=2#s)", "C:\\notas\\b\\n.md", "[x](../a/y.md?a=1&amp;b=2#s)"],
    ["[r]: img.png", "C:\\notas\\b\\n.md", "[r]: ../a/img.png"],
    // To another drive: file URLs, root-relative destinations too; other schemes stay.
    ["![](img.png)", "D:\\otra\\n.md", "![](file:///C:/notas/a/img.png)"],
    ["![](/raiz.png)", "D:\\otra\\n.md", "![](file:///C:/raiz.png)"],
    ["[w](https://x.org/a) [f](file:///C:/f.png)", "D:\\otra\\n.md", "[w](https://x.org/a) [f](file:///C:/f.png)"],
    // On the same drive a root-relative destination is left as written.
    ["![](/raiz.png)", "C:\\notas\\b\\n.md", "![](/raiz.png)"],
    // Brackets inside a link's text that are no reference do not hide the link.
    ["Ver [Clase [2024]](clase.md).", "C:\\notas\\b\\n.md", "Ver [Clase [2024]](../a/clase.md)."],
    ["[[Nota]](nota.md)", "C:\\notas\\b\\n.md", "[[Nota]](../a/nota.md)"],
    ["[![Foto [1]](f.png)](ficha.md)", "C:\\notas\\b\\n.md", "[![Foto [1]](../a/f.png)](../a/ficha.md)"],
    ["[Unidad][2](u2.md)", "C:\\notas\\b\\n.md", "[Unidad][2](../a/u2.md)"],
    // A link to a folder of the note: written so that it still resolves.
    ["[carpeta](../b)", "C:\\notas\\b\\n.md", "[carpeta](.)"],
    ["[carpeta](.)", "C:\\notas\\b\\n.md", "[carpeta](../a)"],
  ])("%j moved to %j becomes %j", (content, to, expected) => {
    expect(relinked(content, from, to)).toBe(expected);
  });

  it("never touches addresses, autolinks or fenced code", () => {
    const content = "ana@x.org www.x.org <https://x.org>\n\n```\n![](img.png)\n```\n";
    expect(relinkContent(content, from, "C:\\notas\\b\\n.md").changes).toEqual([]);
  });

  it("writes a double quote of a sized image tag's suffix as %22", () => {
    const content = '<img src="f.png#a&quot;b" width="10"><!---->';
    expect(relinked(content, "/n/a/n.md", "/n/b/n.md")).toBe('<img src="../a/f.png#a%22b" width="10"><!---->');
  });

  it("moves a POSIX note, backslashes in names included", () => {
    expect(relinked("![](a%5Cb.png) [x](../c.md)", "/home/u/n/a.md", "/home/u/m/k/a.md")).toBe(
      "![](../../n/a%5Cb.png) [x](../../c.md)",
    );
  });
});

describe("relinkContent: other entries moved", () => {
  const note = "C:\\notas\\x.md";
  const folderMove = [{ from: "C:\\notas\\a", to: "C:\\notas\\z" }];
  it.each([
    ["![](a/img.png)", "![](z/img.png)"],
    ["![](A/img.png)", "![](z/img.png)"],
    ["[y](b/y.md)", "[y](b/y.md)"],
    ["[y](./b/../b/y.md)", "[y](./b/../b/y.md)"],
  ])("with the folder a moved to z, %j becomes %j", (content, expected) => {
    expect(relinked(content, note, note, folderMove)).toBe(expected);
  });

  it("follows a note's attachments folder that moved with it", () => {
    const moves = [
      { from: "/n/n.md", to: "/n/m.md" },
      { from: "/n/n_files", to: "/n/m_files" },
    ];
    expect(relinked("![](n_files/foto.png)", "/n/n.md", "/n/m.md", moves)).toBe("![](m_files/foto.png)");
  });

  it("matches POSIX moves with letter case", () => {
    const moves = [{ from: "/n/a", to: "/n/z" }];
    expect(relinked("![](A/img.png) ![](a/img.png)", "/n/x.md", "/n/x.md", moves)).toBe(
      "![](A/img.png) ![](z/img.png)",
    );
  });
});

describe("relinkContent: changes and positions", () => {
  it("records every rewritten range and maps offsets around them", () => {
    const content = "[a](img.png) medio [b](x.md) fin";
    const result = relinkContent(content, "/n/a/n.md", "/n/b/n.md");
    expect(result.content).toBe("[a](../a/img.png) medio [b](../a/x.md) fin");
    expect(result.changes).toEqual([
      { from: 4, to: 11, insert: "../a/img.png" },
      { from: 23, to: 27, insert: "../a/x.md" },
    ]);
    expect(result.mapPosition(0)).toBe(0);
    expect(result.mapPosition(4)).toBe(4);
    expect(result.mapPosition(8)).toBe(4);
    expect(result.mapPosition(11)).toBe(16);
    expect(result.mapPosition(13)).toBe(18);
    expect(result.mapPosition(content.length)).toBe(result.content.length);
  });

  it("shifts an offset behind a destination that grew by 3 by 3", () => {
    const result = relinkContent("![](f.png) texto", "/n/a/n.md", "/n/b/n.md");
    expect(result.content).toBe("![](../a/f.png) texto");
    expect(result.mapPosition(12)).toBe(17);
  });

  it("rewrites on a pill body line at the right place", () => {
    const content = ":::pill [ ] T\n  ![](f.png)\n";
    expect(relinked(content, "/n/a/n.md", "/n/n.md")).toBe(":::pill [ ] T\n  ![](a/f.png)\n");
  });
});

describe("applyMoves", () => {
  it.each([
    [
      "C:\\a\\b.md",
      [
        { from: "C:\\A", to: "C:\\z" },
        { from: "C:\\a\\b.md", to: "C:\\q.md" },
      ],
      "C:\\z\\b.md",
    ],
    ["C:\\ab.md", [{ from: "C:\\a", to: "C:\\z" }], "C:\\ab.md"],
    ["C:\\a/b\\C.md", [{ from: "c:\\a", to: "D:\\z" }], "D:\\z/b\\C.md"],
    ["/n/a/b.md", [{ from: "/n/a", to: "/n/z" }], "/n/z/b.md"],
    ["/n/A/b.md", [{ from: "/n/a", to: "/n/z" }], "/n/A/b.md"],
    ["/n/a\\b.md", [{ from: "/n/a", to: "/n/z" }], "/n/a\\b.md"],
    ["/n/a.md", [], "/n/a.md"],
  ])("%j after %j is %j", (path, moves, moved) => {
    expect(applyMoves(path, moves)).toBe(moved);
  });
});
