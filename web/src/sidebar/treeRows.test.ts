import { describe, expect, it } from "vitest";
import type { FolderEntry } from "../documents/noteFiles";
import {
  entryAt,
  lineAt,
  lineInfo,
  lineOfRow,
  linesBetween,
  lineTop,
  placeOf,
  rowIndexOf,
  visibleRows,
  type VisibleRows,
} from "./treeRows";

const entry = (path: string, isDir = false): FolderEntry => ({
  name: path.slice(path.lastIndexOf("/") + 1),
  path,
  isDir,
});

/** Every line as text, with its top. */
function drawn(tree: VisibleRows): string[] {
  return Array.from({ length: tree.lineCount }, (_, line) => {
    const { row, empty } = lineInfo(tree, line)!;
    return `${lineTop(tree, line)} ${empty ? "Vacía of " : ""}${tree.rows.at(row)!.path}`;
  });
}

describe("the rows and lines of the tree", () => {
  // Clases is open with an open, empty Sub and one note; Nueva is open but not listed yet;
  // Otra is closed, its listing kept from before.
  const listings = new Map<string, FolderEntry[]>([
    ["/n", [entry("/n/Clases", true), entry("/n/Nueva", true), entry("/n/Otra", true), entry("/n/x.md")]],
    ["/n/Clases", [entry("/n/Clases/Sub", true), entry("/n/Clases/a.md")]],
    ["/n/Clases/Sub", []],
    ["/n/Otra", [entry("/n/Otra/o.md")]],
  ]);
  const tree = visibleRows("/n", listings, new Set(["/n/Clases", "/n/Clases/Sub", "/n/Nueva"]));

  it("draws each row, and a line below an open folder whose listing is empty", () => {
    expect(drawn(tree)).toEqual([
      "0 /n/Clases",
      "26 /n/Clases/Sub",
      "52 Vacía of /n/Clases/Sub",
      "76 /n/Clases/a.md",
      "102 /n/Nueva",
      "128 /n/Otra",
      "154 /n/x.md",
    ]);
    expect([tree.rows.length, tree.lineCount, tree.height]).toEqual([6, 7, 180]);
    expect(Array.from({ length: 6 }, (_, row) => lineOfRow(tree, row))).toEqual([0, 1, 3, 4, 5, 6]);
  });

  it("gives each row its folder, level and open state, and its place and count among its folder's entries", () => {
    const rows = Array.from({ length: tree.rows.length }, (_, row) => {
      const { parent, depth, open } = tree.rows.at(row)!;
      const { posInSet, setSize } = placeOf(tree, row);
      return [parent, depth, open, `${posInSet}/${setSize}`];
    });
    expect(rows).toEqual([
      ["/n", 0, true, "1/4"],
      ["/n/Clases", 1, true, "1/2"],
      ["/n/Clases", 1, false, "2/2"],
      ["/n", 0, true, "2/4"],
      ["/n", 0, false, "3/4"],
      ["/n", 0, false, "4/4"],
    ]);
    expect(entryAt(tree, 2)).toBe(listings.get("/n/Clases")![1]);
    // The same record each time, so that a drawn row is drawn again only when the tree changed.
    expect(tree.rows.at(3)).toBe(tree.rows.at(3));
  });

  it.each([
    ["/n/Clases/a.md", 2],
    ["/n/x.md", 5],
    ["/n/Otra/o.md", undefined],
    ["/m/x.md", undefined],
  ])("finds the row of %s: %s", (path, row) => {
    expect(rowIndexOf(tree, path)).toBe(row);
  });

  it("is empty without a notes folder", () => {
    const none = visibleRows(null, listings, new Set());
    expect([none.rows.length, none.lineCount, none.height, none.rows.at(0)]).toEqual([0, 0, 0, undefined]);
  });

  it("shows a folder of 50,000 notes between the rows around it", () => {
    const big = Array.from({ length: 50000 }, (_, n) => entry(`/n/Grande/${n}.md`));
    const many = visibleRows(
      "/n",
      new Map([...listings, ["/n/Grande", big], ["/n", [entry("/n/Grande", true), entry("/n/x.md")]]]),
      new Set(["/n/Grande"]),
    );
    expect([many.rows.length, many.height]).toEqual([50002, 50002 * 26]);
    expect(rowIndexOf(many, "/n/Grande/31000.md")).toBe(31001);
    expect(lineInfo(many, lineAt(many, 31001 * 26 + 5))).toEqual({ row: 31001, empty: false });
    expect(many.rows.at(50001)).toEqual({ path: "/n/x.md", parent: "/n", isDir: false, open: false, depth: 0 });
  });
});

describe("the lines at a height", () => {
  // Three rows and a "Vacía" line: A 0–26, its "Vacía" line 26–50, B 50–76, C 76–102.
  const tree = visibleRows(
    "/n",
    new Map([
      ["/n", [entry("/n/A", true), entry("/n/B"), entry("/n/C")]],
      ["/n/A", []],
    ]),
    new Set(["/n/A"]),
  );

  it.each([
    [-0.5, -1],
    [0, 0],
    [25.9, 0],
    [26, 1],
    [49.9, 1],
    [50, 2],
    [101.9, 3],
    [102, 4],
    [500, 4],
  ])("at %d is line %d", (y, line) => {
    expect(lineAt(tree, y)).toBe(line);
  });

  it.each([
    ["all of them", -300, 400, { first: 0, end: 4 }],
    ["those touched at both ends", 30, 51, { first: 1, end: 3 }],
    ["lines that only touch its edges are left out", 26, 50, { first: 1, end: 2 }],
    ["a view below the lines", 200, 300, { first: 4, end: 4 }],
    ["an empty view", 30, 30, { first: 0, end: 0 }],
  ])("between two heights: %s", (_, from, to, lines) => {
    expect(linesBetween(tree, from, to)).toEqual(lines);
  });

  it("are past the end of a tree without lines", () => {
    const none = visibleRows("/n", new Map([["/n", []]]), new Set());
    expect([lineAt(none, 0), lineAt(none, -1), linesBetween(none, 0, 100)]).toEqual([0, -1, { first: 0, end: 0 }]);
  });
});
