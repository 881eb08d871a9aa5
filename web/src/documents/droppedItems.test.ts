// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import type { DroppedEntry } from "./droppedItems";
import { setUpDocuments, type DocumentsHarness } from "./testing/documentsHarness";

const notes = "/home/ana/Notas";

let page: DocumentsHarness;
afterEach(() => page.tearDown());

describe("importDroppedItems", () => {
  function folderEntry(name: string, children: DroppedEntry[]): DroppedEntry {
    return {
      name,
      isFile: false,
      isDirectory: true,
      createReader() {
        let given = false;
        return {
          readEntries(success) {
            // Two batches, then the empty one that ends the listing.
            if (given) return success([]);
            given = true;
            success(children);
          },
        };
      },
    };
  }
  function fileEntry(name: string): DroppedEntry {
    return {
      name,
      isFile: true,
      isDirectory: false,
      file: (success) => success({ name, arrayBuffer: async () => new TextEncoder().encode(name).buffer }),
    };
  }

  it("copies a folder tree down to depth 9, skips non-notes and numbers a taken name", async () => {
    page = setUpDocuments({ [`${notes}/Plan.md`]: "mío" });
    let tree = folderEntry("d10", [fileEntry("hondo.md")]);
    for (let depth = 9; depth >= 0; depth--) tree = folderEntry(`d${depth}`, [tree, fileEntry(`n${depth}.md`)]);
    const items = [tree, fileEntry("Plan.md"), fileEntry("foto.png"), fileEntry(".oculto.md")].map((entry) => ({
      webkitGetAsEntry: () => entry,
    }));
    const result = await page.files.importDroppedItems(notes, items, []);
    expect(result).toEqual({ copied: 11, skipped: 1, paths: [`${notes}/d0`, `${notes}/Plan 2.md`] });
    const deepest = page.fs.files(notes).filter((p) => p.includes("/d9/"));
    expect(deepest).toEqual([`${notes}/d0/d1/d2/d3/d4/d5/d6/d7/d8/d9/n9.md`]);
    expect(page.fs.text(`${notes}/Plan.md`)).toBe("mío");
  });

  it("takes the plain files when the drop has no entries", async () => {
    page = setUpDocuments();
    page.fs.makeFolder(notes);
    const files = [{ name: "a.md", arrayBuffer: async () => new ArrayBuffer(0) }];
    await expect(page.files.importDroppedItems(notes, [{}], files)).resolves.toEqual({
      copied: 1,
      skipped: 0,
      paths: [`${notes}/a.md`],
    });
  });
});
