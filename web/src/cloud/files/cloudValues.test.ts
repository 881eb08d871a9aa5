import { describe, expect, it } from "vitest";
import { checkCloudPath, isCloudEntryName, jwtSubject, parseCloudTime } from "./cloudValues";
import { decodeMutation } from "./mutationAnswer";
import {
  digests,
  fileReplacedAnswer,
  fileUploadedAnswer,
  folderCreatedAnswer,
  recordedToken,
} from "./testing/recordedAnswers";

const claims = (value: unknown) => {
  const utf8 = String.fromCharCode(...new TextEncoder().encode(JSON.stringify(value)));
  return `x.${btoa(utf8).replace(/=+$/, "").replace(/\+/g, "-").replace(/\//g, "_")}.y`;
};

describe("jwtSubject", () => {
  // [case, token, subject]
  const cases: [string, unknown, string][] = [
    ["a recorded token", recordedToken, "auth-ana"],
    ["url-safe characters and no padding", claims({ sub: "ñandú?>" }), "ñandú?>"],
    ["a subject that is not a text", claims({ sub: 5 }), ""],
    ["no subject", claims({ role: "x" }), ""],
    ["a payload that is not JSON", "x.bm90IGpzb24.y", ""],
    ["a payload that is not base64", "x.!!!.y", ""],
    ["no second part", "solo", ""],
    ["not a text", null, ""],
  ];
  it.each(cases)("%s", (_case, token, subject) => {
    expect(jwtSubject(token)).toBe(subject);
  });
});

describe("names, paths and times", () => {
  it("takes names the cloud may hold", () => {
    expect(["Plan.md", "a b", "ñ", "(versión de Corvela).md"].every(isCloudEntryName)).toBe(true);
    expect(["", ".", "..", "a/b", "a\\b", "a:b", "a\u0000", "a\u001f", "a\u007f", 3].some(isCloudEntryName)).toBe(
      false,
    );
  });

  it("refuses paths that do not lie below the root", () => {
    expect(() => checkCloudPath("Clases/Plan.md")).not.toThrow();
    for (const path of ["", "/Plan.md", "Clases//Plan.md", "a\\b", "../x"])
      expect(() => checkCloudPath(path)).toThrow("No se pudo leer la respuesta");
  });

  it("reads service times with one parser", () => {
    expect(parseCloudTime("2024-05-02T14:03:11.120Z")).toBe(Date.UTC(2024, 4, 2, 14, 3, 11, 120));
    expect(parseCloudTime(1714658591120)).toBe(1714658591120);
    for (const value of [null, undefined, "", "ayer", Number.NaN]) expect(() => parseCloudTime(value)).toThrow();
  });
});

describe("decodeMutation", () => {
  it("reads the recorded answers", () => {
    expect(decodeMutation(folderCreatedAnswer.json, "folder")).toEqual({
      id: "f-clases",
      name: "Clases",
      parentId: "f-root",
      mtime: 0,
      version: "",
    });
    expect(decodeMutation(fileUploadedAnswer.json, "file")).toEqual({
      id: "a-plan",
      name: "Plan.md",
      parentId: "f-root",
      mtime: Date.UTC(2024, 4, 2, 14, 5),
      version: digests.plan,
    });
    expect(decodeMutation(fileReplacedAnswer.json, "file").conflict).toBe(true);
  });

  const file = fileUploadedAnswer.json.archivo;
  // [case, answer, kind]
  const refused: [string, unknown, "file" | "folder"][] = [
    ["an array", [], "file"],
    ["ok false", { ...fileUploadedAnswer.json, ok: false }, "file"],
    ["a record that is not an object", { archivo: "x" }, "file"],
    ["an empty id", { archivo: { ...file, id: "" } }, "file"],
    ["a name the cloud cannot hold", { archivo: { ...file, name: "a/b" } }, "file"],
    ["a parent that is not a text", { archivo: { ...file, folder_id: 4 } }, "file"],
    ["another category", { archivo: { ...file, category: "compartido" } }, "file"],
    ["a folder of another scope", { ...folderCreatedAnswer.json, scope: "institucional" }, "folder"],
    ["a digest that is not 64 hexadecimal digits", { archivo: { ...file, sha256: "abc" } }, "file"],
    ["no author", { archivo: { ...file, created_by: "" } }, "file"],
    ["a time that does not parse", { archivo: { ...file, updated_at: "pronto" } }, "file"],
    ["a top-level field that contradicts the record", { id: "otro", archivo: file }, "file"],
    ["a conflict that is not a boolean", { conflicto: "sí", archivo: file }, "file"],
  ];
  it.each(refused)("refuses %s", (_case, answer, kind) => {
    expect(() => decodeMutation(answer, kind)).toThrow(
      expect.objectContaining({ name: "CorvelaFilesError", code: "contract" }),
    );
  });
});
