// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { callCommand } from "./commands";
import { installFakeShell, type FakeCommands, type FakeShell } from "./fakeShell";

describe("callCommand", () => {
  let shell: FakeShell | undefined;
  afterEach(() => shell?.uninstall());

  it("sends the name and one record of arguments and resolves with the answer", async () => {
    shell = installFakeShell((cmd, args) => ({ cmd, args }));
    await expect(callCommand("editor_native_accent", { accent: "#ff0000" })).resolves.toEqual({
      cmd: "editor_native_accent",
      args: { accent: "#ff0000" },
    });
    await callCommand("plugin:window|destroy");
    expect(shell.calls[1]).toEqual({ cmd: "plugin:window|destroy", args: {} });
  });

  it.each([
    ["a plain text", "No se pudo mandar a la Papelera. No se borró nada."],
    ["an Error", new Error("forbidden path: /etc/passwd")],
  ])("rejects with plain text when the shell rejects with %s", async (_, reason) => {
    shell = installFakeShell(() => Promise.reject(reason));
    const rejection = await callCommand("editor_trash_entry", { path: "/n/a.md", root: "/n" }).catch((e: unknown) => e);
    expect(typeof rejection).toBe("string");
    expect(rejection).toBe(reason instanceof Error ? reason.message : reason);
  });

  it("turns a throwing invoke into a rejection", async () => {
    shell = installFakeShell();
    Object.defineProperty(window, "__TESSARO_INTERNALS__", {
      value: {
        ...shell.internals,
        invoke: () => {
          throw new Error("bridge gone");
        },
      },
      configurable: true,
    });
    await expect(callCommand("editor_voice_level")).rejects.toBe("bridge gone");
  });

  it("rejects with a text naming the command outside the shell", async () => {
    const rejection = await callCommand("editor_voice_level").catch((e: unknown) => e);
    expect(typeof rejection).toBe("string");
    expect(rejection).toContain("editor_voice_level");
    expect(rejection).toContain("desktop shell");
  });
});

// Checked by tsc and never run: each call below breaks the command table, so tsc reports any of
// them that compiles.
export async function misusesOfTheTable(flag: boolean): Promise<string> {
  // @ts-expect-error a name the table does not have
  await callCommand("plugin:fs|exist", { path: "/n/a.md" });
  // @ts-expect-error a required argument left out
  await callCommand("plugin:fs|exists");
  // @ts-expect-error an argument of the wrong type
  await callCommand("editor_ventana_tomar", { ruta: 7 });
  // @ts-expect-error a misspelt optional key
  await callCommand("plugin:fs|write_text_file", { path: "/n/a.md", data: "", createnew: true });
  // @ts-expect-error arguments for a command that takes none
  await callCommand("plugin:window|destroy", { label: "main" });
  // @ts-expect-error a flag that could ask for either kind of listing
  await callCommand("plugin:fs|read_dir", { paths: ["/n"], details: flag });
  // @ts-expect-error a reply read as another type
  const text: string = await callCommand("plugin:fs|exists", { path: "/n/a.md" });
  // @ts-expect-error a fake playing a name the table does not have
  installFakeShell((cmd) => (cmd === "plugin:fs|exist" ? true : null));
  // @ts-expect-error a fake reading an argument the command does not take
  installFakeShell((cmd, args) => (cmd === "plugin:fs|exists" ? args.paths : null));
  // @ts-expect-error a fake handler answering another type than the command's reply
  const fakes: FakeCommands = { "plugin:window|is_focused": () => "yes" };
  void fakes;
  return text;
}
