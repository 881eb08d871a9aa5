// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { renderView, settle, type RenderedView } from "../testing/renderView";
import { folderChoice } from "../documents/notesFolderChoice";
import { desktop } from "../documents/testing/documentsHarness";
import { setUpStore, type StoreHarness } from "../documents/testing/storeHarness";
import { FolderWelcome } from "./FolderWelcome";
import { button, click, press } from "./testing/sidebarFixture";

let h: StoreHarness;
let view: RenderedView;
let done: number;

async function mount(files: Record<string, string> = {}, vault: string | null = null): Promise<void> {
  h = setUpStore(files, vault);
  done = 0;
  view = renderView(<FolderWelcome onDone={() => done++} store={h.docs.store} />);
  await settle();
}

afterEach(() => {
  view.unmount();
  h.tearDown();
});

const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]')!;
const labels = () => Array.from(dialog().querySelectorAll("button"), (b) => b.textContent);

describe("the first-run question", () => {
  it("creates the suggested folder on the Desktop and takes it", async () => {
    await mount();
    expect(document.activeElement?.textContent).toBe("Crear «Corvela-Tessaro» en el Escritorio");
    expect(labels()).toEqual(["Crear «Corvela-Tessaro» en el Escritorio", "Elegir otra carpeta…", "Ahora no"]);
    h.state().setSidebar(false);
    await click(button("Crear «Corvela-Tessaro» en el Escritorio"));
    expect(h.fs.has(`${desktop}/Corvela-Tessaro`)).toBe(true);
    expect(h.state().vaultPath).toBe(`${desktop}/Corvela-Tessaro`);
    expect(h.state().sidebarOpen).toBe(true);
    expect(folderChoice()).toBe("elegida");
    expect(done).toBe(1);
  });

  it("refuses a folder outside the home folder and stays open, disabled only while the dialog runs", async () => {
    await mount();
    let answer!: (path: string) => void;
    h.commands["plugin:dialog|open"] = () => new Promise<string>((resolve) => (answer = resolve));
    await click(button("Elegir otra carpeta…"));
    expect(Array.from(dialog().querySelectorAll("button")).every((b) => b.disabled)).toBe(true);
    await act(async () => answer("/srv/notas"));
    await settle();
    expect(dialog().querySelector('[role="alert"]')?.textContent).toBe(
      "No pude usar esa carpeta: elegí una carpeta dentro de tu carpeta personal (por ejemplo, en el Escritorio o en Documentos). Las de afuera no se pueden volver a abrir cuando reiniciás la app.",
    );
    expect(h.state().vaultPath).toBeNull();
    expect(done).toBe(0);
    expect(Array.from(dialog().querySelectorAll("button")).some((b) => b.disabled)).toBe(false);
  });

  it("offers to keep an existing notes folder", async () => {
    await mount({ "/home/ana/Notas/Plan.md": "" }, "/home/ana/Notas");
    await click(button("Seguir con «Notas»"));
    expect(h.state().vaultPath).toBe("/home/ana/Notas");
    expect(folderChoice()).toBe("elegida");
    expect(done).toBe(1);
  });

  it("does not offer a notes folder that is gone", async () => {
    h = setUpStore();
    h.docs.store.setState({ vaultPath: "/home/ana/Borrada" });
    view = renderView(<FolderWelcome onDone={() => undefined} store={h.docs.store} />);
    await settle();
    expect(labels()).not.toContain("Seguir con «Borrada»");
  });

  it("is postponed with Escape", async () => {
    await mount();
    await press(dialog(), "Escape");
    expect(folderChoice()).toBe("despues");
    expect(done).toBe(1);
  });
});
