import { describe, expect, it } from "vitest";
import { conflictCopyPaths, versionLabel } from "./conflictCopies";

const firstPaths = (path: string, label: string, count: number) => {
  const paths: string[] = [];
  for (const candidate of conflictCopyPaths(path, label)) {
    paths.push(candidate);
    if (paths.length === count) return paths;
  }
  return paths;
};
const bytes = (text: string) => new TextEncoder().encode(text).length;

describe("conflict copy names", () => {
  it("say when the kept version was saved, in this computer's time", () => {
    expect(versionLabel(new Date(2026, 11, 18, 10, 42, 59).getTime())).toBe("versión del 18-12-2026 10.42");
    expect(versionLabel(new Date(2027, 0, 5, 7, 3).getTime())).toBe("versión del 05-01-2027 07.03");
  });

  it.each([
    ["Clases/Clase 1.md", ["Clases/Clase 1 (L).md", "Clases/Clase 1 (L) 2.md"]],
    ["Plan.markdown", ["Plan (L).markdown", "Plan (L) 2.markdown"]],
    ["Plan_files/foto.png", ["Plan_files/foto (L).png", "Plan_files/foto (L) 2.png"]],
    ["Plan_files/LEEME", ["Plan_files/LEEME (L)", "Plan_files/LEEME (L) 2"]],
  ])("keep the extension of %s and number the later ones", (path, expected) => {
    expect(firstPaths(path, "L", 2)).toEqual(expected);
  });

  it("shorten a long name, a whole character at a time, so that every copy fits the file system", () => {
    const long = `${"ñ".repeat(115)}.md`; // 233 bytes: the copy's name would not fit
    const label = versionLabel(Date.now());
    for (const path of firstPaths(`Clases/${long}`, label, 12)) {
      const name = path.slice("Clases/".length);
      expect(bytes(name)).toBeLessThanOrEqual(255);
      expect(name).toMatch(/^ñ+ \(versión del [^)]+\)( \d+)?\.md$/);
    }
  });
});
