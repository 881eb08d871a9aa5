// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CommandName } from "../shell/commandTable";
import { installFakeShell, type FakeShell } from "../shell/fakeShell";
import { outsideShellWindows } from "./outsideShell";
import { boundFolder, currentWindowLabel, isFolderWindow, ShellWindowRegistry } from "./windowRegistry";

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

describe("window ownership client", () => {
  let shell: FakeShell | undefined;
  let registry: ShellWindowRegistry;
  beforeEach(() => {
    registry = new ShellWindowRegistry();
  });
  afterEach(() => {
    shell?.uninstall();
    shell = undefined;
    vi.useRealTimers();
  });

  const answering = (answer: (cmd: CommandName) => unknown) => {
    shell = installFakeShell(answer);
    return shell;
  };
  const sent = (cmd: CommandName) => shell?.calls.filter((call) => call.cmd === cmd) ?? [];
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

  it("answers the defaults outside the shell", async () => {
    const outside = outsideShellWindows;
    expect(await outside.claimNote("/n/a.md")).toBe("aqui");
    expect(await outside.takeNote("/n/a.md")).toBe(true);
    expect(await outside.reportOpenPaths(["/n/a.md"])).toEqual([]);
    expect(await outside.notesHeldElsewhere()).toEqual([]);
    outside.registerMainFolder("/n");
    expect(await outside.hasOtherWindows()).toBe(false);
    expect(await outside.closeOtherWindows()).toBe(true);
    expect(currentWindowLabel()).toBe("main");
    // Nothing was remembered either: inside the shell the same report is sent.
    answering(() => []);
    await registry.reportOpenPaths(["/n/a.md"]);
    registry.registerMainFolder("/n");
    await settle();
    expect(sent("editor_ventana_abiertas")).toHaveLength(1);
    expect(sent("editor_ventana_principal")).toHaveLength(1);
  });

  it.each([
    [false, "otra"],
    ["otra", "otra"],
    ["falta", "falta"],
    ["aqui", "aqui"],
    [null, "aqui"],
    [true, "aqui"],
    ["OTRA", "aqui"],
  ])("claimNote reads the answer %j as %j", async (answer, result) => {
    answering(() => answer);
    expect(await registry.claimNote("/n/a.md")).toBe(result);
    expect(shell?.calls).toEqual([{ cmd: "editor_ventana_reclamar", args: { ruta: "/n/a.md" } }]);
  });

  it("claimNote and takeNote fail towards this window", async () => {
    answering(() => Promise.reject("invalid args `ruta`"));
    expect(await registry.claimNote("/n/a.md")).toBe("aqui");
    expect(await registry.takeNote("/n/a.md")).toBe(true);
  });

  it.each([
    [false, false],
    [true, true],
    [null, true],
    ["false", true],
  ])("takeNote reads the answer %j as %j", async (answer, result) => {
    answering(() => answer);
    expect(await registry.takeNote("/n/a.md")).toBe(result);
    expect(sent("editor_ventana_tomar")[0]?.args).toEqual({ ruta: "/n/a.md" });
  });

  it("reportOpenPaths sends each set once, sorted and without repeats", async () => {
    answering(() => ["/n/b.md", 7, null, "/n/c.md"]);
    expect(await registry.reportOpenPaths(["/n/b.md", "/n/a.md", "/n/b.md", "/n/B.md"])).toEqual([
      "/n/b.md",
      "/n/c.md",
    ]);
    expect(sent("editor_ventana_abiertas")[0]?.args).toEqual({ rutas: ["/n/B.md", "/n/a.md", "/n/b.md"] });

    expect(await registry.reportOpenPaths(["/n/a.md", "/n/B.md", "/n/b.md"])).toEqual([]);
    expect(sent("editor_ventana_abiertas")).toHaveLength(1);

    await registry.reportOpenPaths([]);
    expect(sent("editor_ventana_abiertas")[1]?.args).toEqual({ rutas: [] });
  });

  it("reportOpenPaths sends a list again after it failed, and nothing twice while under way", async () => {
    let fail = true;
    answering(() => (fail ? Promise.reject("bridge gone") : "not a list"));
    expect(await registry.reportOpenPaths(["/n/a.md"])).toEqual([]);
    fail = false;
    const first = registry.reportOpenPaths(["/n/a.md"]);
    const second = registry.reportOpenPaths(["/n/a.md"]);
    expect(await first).toEqual([]);
    expect(await second).toEqual([]);
    expect(sent("editor_ventana_abiertas")).toHaveLength(2);
  });

  it("notesHeldElsewhere keeps only the texts of a list", async () => {
    let answer: unknown = ["/n/a.md", { path: "/n/b.md" }, "/n/c.md"];
    answering(() => answer);
    expect(await registry.notesHeldElsewhere()).toEqual(["/n/a.md", "/n/c.md"]);
    answer = "/n/a.md";
    expect(await registry.notesHeldElsewhere()).toEqual([]);
    answer = Promise.reject("no");
    expect(await registry.notesHeldElsewhere()).toEqual([]);
  });

  it("registerMainFolder sends a folder once, null first too, and again after a failure", async () => {
    let fail = false;
    answering(() => (fail ? Promise.reject("bridge gone") : null));
    registry.registerMainFolder(null);
    registry.registerMainFolder(null);
    registry.registerMainFolder("/home/ana/notas");
    registry.registerMainFolder("/home/ana/notas");
    await settle();
    expect(sent("editor_ventana_principal").map((call) => call.args)).toEqual([
      { carpeta: null },
      { carpeta: "/home/ana/notas" },
    ]);

    fail = true;
    registry.registerMainFolder("/home/ana/otras");
    await settle();
    fail = false;
    registry.registerMainFolder("/home/ana/otras");
    await settle();
    expect(sent("editor_ventana_principal")).toHaveLength(4);
  });

  it.each([
    [0, false],
    [2, true],
    ["2", false],
  ])("hasOtherWindows reads the count %j as %j", async (count, result) => {
    answering(() => count);
    expect(await registry.hasOtherWindows()).toBe(result);
  });

  it("closeOtherWindows with no other window answers true without asking any to close", async () => {
    answering(() => 0);
    expect(await registry.closeOtherWindows()).toBe(true);
    expect(sent("editor_ventana_cerrar_otras")).toHaveLength(0);
  });

  it("closeOtherWindows answers false at once when the close request fails", async () => {
    answering((cmd) => (cmd === "editor_ventana_otras" ? 1 : Promise.reject("no")));
    expect(await registry.closeOtherWindows()).toBe(false);
    expect(sent("editor_ventana_otras")).toHaveLength(1);
  });

  it("closeOtherWindows polls every 200 ms until the others are gone", async () => {
    vi.useFakeTimers();
    let open = 1;
    answering((cmd) => (cmd === "editor_ventana_otras" ? open : null));
    const closing = registry.closeOtherWindows();
    await vi.advanceTimersByTimeAsync(400);
    expect(sent("editor_ventana_otras")).toHaveLength(3); // the first check and two polls
    open = 0;
    await vi.advanceTimersByTimeAsync(200);
    expect(await closing).toBe(true);
  });

  it("closeOtherWindows gives up after its time limit when a window never closes", async () => {
    vi.useFakeTimers();
    answering((cmd) => (cmd === "editor_ventana_otras" ? 1 : null));
    let answer: boolean | undefined;
    void registry.closeOtherWindows().then((value) => (answer = value));
    await vi.advanceTimersByTimeAsync(7800);
    expect(answer).toBeUndefined();
    await vi.advanceTimersByTimeAsync(400);
    expect(answer).toBe(false);
    // One check before, 40 polls and one last check after the deadline.
    expect(sent("editor_ventana_otras")).toHaveLength(42);

    answer = undefined;
    void registry.closeOtherWindows(1000).then((value) => (answer = value));
    await vi.advanceTimersByTimeAsync(1000);
    expect(answer).toBe(false);
  });
});
