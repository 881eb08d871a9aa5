// @vitest-environment jsdom
import { EditorSelection } from "@codemirror/state";
import { afterEach, describe, expect, it, vi } from "vitest";
import { stateStr } from "../testing/editorFixture";
import { noteTab, setUpHost, type HostHarness } from "../testing/editorHost";

let h: HostHarness;
afterEach(() => h.end());

const view = () => h.host.view!;
const file = (name: string, text: string) => new File([text], name);

// Shows the note with the cursor at "|" and gives the command there.
function start(content: string, command: "file" | "note" = "file", extra = {}): void {
  h = setUpHost({ "/home/ana/Notas/otra.md": "otra", "/home/ana/Notas/Plan.md": "" });
  const at = content.indexOf("|");
  h.showTabs([noteTab("Plan", content.replace("|", ""), extra), noteTab("otra", "otra")], "Plan");
  view().dispatch({ selection: EditorSelection.cursor(at) });
  h.host.startSlashCommand("Plan", command, at);
}

describe("the slash dialog's handlers", () => {
  it("save a new note first, write both files into its attachments folder and link them on two lines", async () => {
    start("|", "file", { path: null, title: "Sin título" });
    h.savePaths.push("/home/ana/Notas/Clase.md");
    await h.host.attachFromSlash([file("guía.pdf", "a"), file("mapa 1.png", "b")]);
    expect(stateStr(view().state)).toBe(
      "[guía.pdf](Clase_files/gu%C3%ADa.pdf)\n[mapa 1.png](Clase_files/mapa%201.png)|",
    );
    expect(h.fs.files("/home/ana/Notas/Clase_files")).toEqual([
      "/home/ana/Notas/Clase_files/guía.pdf",
      "/home/ana/Notas/Clase_files/mapa 1.png",
    ]);
  });

  it("inside a pill give the second link the body prefix", async () => {
    start(":::pill [ ] T\n  ver |");
    await h.host.attachFromSlash([file("a.pdf", "a"), file("b.pdf", "b")]);
    expect(view().state.doc.toString()).toBe(
      ":::pill [ ] T\n  ver [a.pdf](Plan_files/a.pdf)\n  [b.pdf](Plan_files/b.pdf)",
    );
  });

  it("put blanks around a link that lands between letters", async () => {
    start("ab|cd", "note");
    await h.host.linkNoteFromSlash("/home/ana/Notas/otra.md");
    expect(stateStr(view().state)).toBe("ab [otra.md](otra.md) |cd");
  });

  it("write the link where the command was given, after the store changed the text before it", async () => {
    start("uno dos|", "note");
    h.docs.store.setState((state) => ({
      tabs: state.tabs.map((t) => (t.id === "Plan" ? { ...t, content: "cero uno dos" } : t)),
    }));
    expect(h.host.slash?.position).toBe(12);
    await h.host.linkNoteFromSlash("/home/ana/Notas/otra.md");
    expect(view().state.doc.toString()).toBe("cero uno dos [otra.md](otra.md)");
  });

  // The store adopts a new text of the clean note (read from disk, or from the mirror) while the
  // handler waits on the file write or on the note check.
  const waits: ["file" | "note", string][] = [
    ["file", "cero uno dos [a.pdf](Plan_files/a.pdf)"],
    ["note", "cero uno dos [otra.md](otra.md)"],
  ];
  it.each(waits)(
    "write the /%s link at the command's place as it stands when the wait ends",
    async (command, expected) => {
      let releaseCheck = () => {};
      const checked = new Promise<void>((resolve) => (releaseCheck = resolve));
      let checking = false;
      const opener = {
        inShell: () => true,
        linkTargetExists: async () => ((checking = true), await checked, true),
        openPath: async () => {},
        openWithSystem: async () => {},
        notify: () => {},
      };
      h = setUpHost({ "/home/ana/Notas/otra.md": "otra", "/home/ana/Notas/Plan.md": "uno dos" }, { opener });
      h.showTabs([noteTab("Plan", "uno dos"), noteTab("otra", "otra")], "Plan");
      const releaseWrite = h.fs.hold("writeFile");
      h.host.startSlashCommand("Plan", command, 7);
      const done =
        command === "file"
          ? h.host.attachFromSlash([file("a.pdf", "a")])
          : h.host.linkNoteFromSlash("/home/ana/Notas/otra.md");
      await vi.waitFor(() => expect(checking || h.fs.calls.some((c) => c.op === "writeFile")).toBe(true));
      h.docs.store.setState((state) => ({
        tabs: state.tabs.map((t) => (t.id === "Plan" ? { ...t, content: "cero uno dos" } : t)),
      }));
      releaseWrite();
      releaseCheck();
      await done;
      expect(view().state.doc.toString()).toBe(expected);
    },
  );

  // [target, sentence]
  const refused: [string, string][] = [
    ["/home/ana/Notas/Plan.md", "Elegí otra nota."],
    ["/home/ana/Notas/informe.pdf", "Elegí una nota .md, .markdown o .txt."],
    ["/home/ana/Notas/falta.md", "No encontré esa nota en el disco."],
  ];
  it.each(refused)("refuse to link %s", async (target, sentence) => {
    start("|", "note");
    await expect(h.host.linkNoteFromSlash(target)).rejects.toThrow(sentence);
    expect(view().state.doc.toString()).toBe("");
  });

  it("ask to give the command again once another note is shown, and when none is pending", async () => {
    start("|", "note");
    h.docs.store.setState({ activeTabId: "otra" });
    h.host.show("otra");
    await expect(h.host.linkNoteFromSlash("/home/ana/Notas/otra.md")).rejects.toThrow(
      "Volvé a abrir el comando en la nota actual.",
    );
    h.host.closeSlashCommand();
    await expect(h.host.attachFromSlash([file("a.pdf", "a")])).rejects.toThrow("No encontré la nota actual.");
  });

  it("ask for a saved note when the save was cancelled", async () => {
    start("|", "file", { path: null, title: "Sin título" });
    await expect(h.host.attachFromSlash([file("a.pdf", "a")])).rejects.toThrow(
      "Guardá esta nota primero para poder enlazar archivos.",
    );
  });
});
