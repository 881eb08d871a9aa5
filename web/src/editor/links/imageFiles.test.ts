// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { setUpDocuments, type DocumentsHarness } from "../../documents/testing/documentsHarness";
import { readImageBlob, writePastedImage } from "./imageFiles";

let h: DocumentsHarness;
beforeEach(() => {
  h = setUpDocuments({ "/home/ana/Notas/Plan.md": "plan" });
});
afterEach(() => h.tearDown());

const png = { bytes: new Uint8Array([0x89, 0x50, 0x4e, 0x47]), extension: "png" };
const note = "/home/ana/Notas/Plan.md";

describe("writing a pasted image", () => {
  it("makes the attachments folder and takes the first free number, again after one was deleted", async () => {
    expect(await writePastedImage(h.files, note, png)).toBe("/home/ana/Notas/Plan_files/imagen-1.png");
    expect(await writePastedImage(h.files, note, png)).toBe("/home/ana/Notas/Plan_files/imagen-2.png");
    // The number counts per name, extension included.
    expect(await writePastedImage(h.files, note, { ...png, extension: "jpg" })).toBe(
      "/home/ana/Notas/Plan_files/imagen-1.jpg",
    );
    h.fs.delete("/home/ana/Notas/Plan_files/imagen-1.png");
    expect(await writePastedImage(h.files, note, png)).toBe("/home/ana/Notas/Plan_files/imagen-1.png");
    expect(h.fs.files("/home/ana/Notas/Plan_files")).toEqual(
      ["imagen-1.jpg", "imagen-1.png", "imagen-2.png"].map((n) => `/home/ana/Notas/Plan_files/${n}`),
    );
    expect(h.fs.calls.filter((c) => c.op === "writeFile").every((c) => c.createNew === true)).toBe(true);
  });

  // A name that another writer took between the existence test and the write.
  it.each([
    "File exists (os error 17)",
    "Cannot create a file when that file already exists. (os error 183)",
    "EEXIST: file already exists",
  ])("goes on to the next number when the write says %j", async (refusal) => {
    h.fs.fail("writeFile", "/home/ana/Notas/Plan_files/imagen-1.png", refusal);
    expect(await writePastedImage(h.files, note, png)).toBe("/home/ana/Notas/Plan_files/imagen-2.png");
  });

  it("gives up on any other failure, and on a note path without file name", async () => {
    h.fs.fail("writeFile", undefined, "No space left on device (os error 28)");
    await expect(writePastedImage(h.files, note, png)).rejects.toBe("No space left on device (os error 28)");
    await expect(writePastedImage(h.files, "/", png)).rejects.toThrow("Guardá la nota antes de adjuntar archivos.");
  });

  it("reads an image back as a blob of its media type", async () => {
    h.fs.setBytes("/home/ana/Notas/Plan_files/a.png", png.bytes);
    const blob = await readImageBlob(h.files, "/home/ana/Notas/Plan_files/a.png", "image/png");
    expect(blob.type).toBe("image/png");
    expect(new Uint8Array(await blob.arrayBuffer())).toEqual(png.bytes);
  });
});
