import { describe, expect, it } from "vitest";
import { windowIdentity } from "./windowIdentity";

describe("windowIdentity", () => {
  it.each([
    [null, { folder: false, text: "Corvela Tessaro", tooltip: "Corvela Tessaro" }],
    ["/home/ana/Clases/Historia", { folder: true, text: "Historia", tooltip: "/home/ana/Clases/Historia" }],
  ])("of %s", (folder, identity) => {
    expect(windowIdentity(folder)).toEqual(identity);
  });
});
