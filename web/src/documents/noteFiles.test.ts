import { afterEach, describe, expect, it } from "vitest";
import { installFakeShell, type FakeShell } from "../shell/fakeShell";
import { writeBackupFile } from "./noteFiles";

const appData = "/home/ana/.local/share/com.corvela.tessaro";

describe("writeBackupFile", () => {
  let shell: FakeShell | undefined;
  afterEach(() => shell?.uninstall());

  function disk(folderExists: boolean): FakeShell {
    return installFakeShell((cmd) => {
      if (cmd === "plugin:path|resolve_directory") return appData;
      if (cmd === "plugin:fs|exists") return folderExists;
      return null;
    });
  }

  it("makes a missing respaldos folder with its parents before writing", async () => {
    shell = disk(false);
    await expect(writeBackupFile("b.json", "{}")).resolves.toBe(`${appData}/respaldos/b.json`);
    expect(shell.calls).toEqual([
      { cmd: "plugin:path|resolve_directory", args: { directory: "appData" } },
      { cmd: "plugin:fs|exists", args: { path: `${appData}/respaldos` } },
      { cmd: "plugin:fs|mkdir", args: { path: `${appData}/respaldos`, recursive: true } },
      { cmd: "plugin:fs|write_text_file", args: { path: `${appData}/respaldos/b.json`, data: "{}" } },
    ]);
  });

  it("writes into an existing folder without making it", async () => {
    shell = disk(true);
    await writeBackupFile("b.json", "{}");
    expect(shell.calls.map((call) => call.cmd)).not.toContain("plugin:fs|mkdir");
  });

  it("passes a write failure on", async () => {
    shell = installFakeShell((cmd) => {
      if (cmd === "plugin:fs|write_text_file") throw "No space left on device (os error 28)";
      return cmd === "plugin:path|resolve_directory" ? appData : true;
    });
    await expect(writeBackupFile("b.json", "{}")).rejects.toBe("No space left on device (os error 28)");
  });

  it("answers null outside the shell", async () => {
    await expect(writeBackupFile("b.json", "{}")).resolves.toBeNull();
  });
});
