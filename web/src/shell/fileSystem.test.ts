// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { base64ToBytes, bytesToBase64 } from "./base64";
import { installFakeShell, type FakeShell } from "./fakeShell";
import { readFile, readTextFileLines, writeFile } from "./fileSystem";

describe("bytes over the bridge", () => {
  let shell: FakeShell | undefined;
  afterEach(() => shell?.uninstall());

  it("round-trips every byte value and files larger than one encoding chunk", () => {
    const bytes = Uint8Array.from({ length: 40_000 }, (_, i) => (i * 7) % 256);
    const text = bytesToBase64(bytes);
    expect(text.length).toBe(Math.ceil(bytes.length / 3) * 4);
    expect(base64ToBytes(text)).toEqual(bytes);
  });

  it.each([
    [[], ""],
    [[77], "TQ=="],
    [[77, 97], "TWE="],
    [[77, 97, 110], "TWFu"],
    [[0, 255, 16], "AP8Q"],
  ])("encodes %j as %j", (bytes, text) => {
    expect(bytesToBase64(Uint8Array.from(bytes))).toBe(text);
    expect(base64ToBytes(text)).toEqual(Uint8Array.from(bytes));
  });

  it("sends writes as base64 and decodes reads", async () => {
    shell = installFakeShell((cmd) => (cmd === "plugin:fs|read_file" ? "AP8Q" : null));
    await writeFile("/n/a.png", Uint8Array.of(0, 255, 16), { createNew: true });
    expect(shell.calls[0]).toEqual({
      cmd: "plugin:fs|write_file",
      args: { path: "/n/a.png", data: "AP8Q", createNew: true },
    });
    await expect(readFile("/n/a.png")).resolves.toEqual(Uint8Array.of(0, 255, 16));
  });

  it("reads lines until the shell answers null", async () => {
    const lines = ["uno", "", "tres"];
    shell = installFakeShell((cmd, args) => {
      if (cmd === "plugin:fs|read_text_file_lines") return 41;
      expect(args).toEqual({ rid: 41 });
      return { line: lines.shift() ?? null };
    });
    const read: string[] = [];
    for await (const line of readTextFileLines("/n/a.md")) read.push(line);
    expect(read).toEqual(["uno", "", "tres"]);
    expect(shell.calls.map((c) => c.cmd)).not.toContain("plugin:resources|close");
  });

  it("releases the shell's reader when the caller stops early", async () => {
    shell = installFakeShell((cmd) => {
      if (cmd === "plugin:fs|read_text_file_lines") return 7;
      if (cmd === "plugin:fs|read_text_file_lines_next") return { line: "otra" };
      return null;
    });
    for await (const line of readTextFileLines("/n/a.md")) {
      expect(line).toBe("otra");
      break;
    }
    expect(shell.calls.at(-1)).toEqual({ cmd: "plugin:resources|close", args: { rid: 7 } });
  });
});
