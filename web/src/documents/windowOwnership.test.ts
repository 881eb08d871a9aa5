import { afterEach, describe, expect, it } from "vitest";
import { installFakeShell, type FakeShell } from "../shell/fakeShell";
import { boundFolder, currentWindowLabel, isFolderWindow } from "./windowOwnership";

describe("window ownership", () => {
  let shell: FakeShell | undefined;
  afterEach(() => {
    shell?.uninstall();
    shell = undefined;
    delete window.__CORVELA_VENTANA__;
  });

  it.each([
    ["unset", undefined, null],
    ["null", null, null],
    ["without carpeta", {}, null],
    ["with an empty carpeta", { carpeta: "" }, null],
    ["with a non-text carpeta", { carpeta: 7 }, null],
    ["with a folder", { carpeta: "/home/ana/Notas" }, "/home/ana/Notas"],
  ])("the page global %s gives the bound folder %j", (_, global, folder) => {
    if (global !== undefined) window.__CORVELA_VENTANA__ = global;
    expect(boundFolder()).toBe(folder);
    expect(isFolderWindow()).toBe(folder !== null);
  });

  it("answers the shell's window label, else main", () => {
    expect(currentWindowLabel()).toBe("main");
    shell = installFakeShell(undefined, "carpeta-3");
    expect(currentWindowLabel()).toBe("carpeta-3");
    shell.uninstall();
    shell = installFakeShell(undefined, "");
    expect(currentWindowLabel()).toBe("main");
  });
});
