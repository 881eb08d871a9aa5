// @vitest-environment jsdom
import { act, Profiler } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { renderView, settle, type RenderedView } from "../testing/renderView";
import type { AccountSession } from "../documents/editorState";
import { folderChoice, homeFolderRuleText } from "../documents/notesFolderChoice";
import { emptyTab, type NoteTab } from "../documents/noteTabs";
import { setUpStore, type StoreHarness } from "../documents/testing/storeHarness";
import { onPageEvent, pageEvent } from "../events/pageEvents";
import { sidebarShortcutLabel } from "./sidebarShortcutLabel";
import { TopBar } from "./TopBar";

const notes = "/home/ana/Notas";

let h: StoreHarness;
let view: RenderedView | null;
let onLogin: ReturnType<typeof vi.fn<() => void>>;
let onSignOut: ReturnType<typeof vi.fn<() => void>>;

/** Draws the bar, inside the desktop shell unless told otherwise. */
function mount(inShell = true): HTMLElement {
  view = renderView(
    <TopBar
      inShell={inShell}
      store={h.docs.store}
      onLogin={onLogin}
      onSignOut={onSignOut}
      aiConnector={<button type="button" className="handed-connector" />}
      appearanceControls={<div className="handed-appearance" />}
    />,
  );
  return view.container;
}

function find(selector: string): HTMLElement | null {
  return view!.container.querySelector<HTMLElement>(selector);
}

function byLabel(label: string): HTMLElement | null {
  return find(`[aria-label="${label}"]`);
}

function click(element: HTMLElement | null): void {
  expect(element).not.toBeNull();
  act(() => element!.click());
}

/** Presses the primary button on the element; answers whether the press was let through. */
function press(element: Element, button = 0): boolean {
  let allowed = true;
  act(() => {
    allowed = element.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, cancelable: true, button }));
  });
  return allowed;
}

function show(tab: NoteTab | null, vaultPath: string | null = notes): void {
  act(() => h.docs.store.setState({ tabs: tab ? [tab] : [], activeTabId: tab?.id ?? null, vaultPath }));
}

function saveStatus(): HTMLElement | null {
  return find(".topbar-save-status");
}

beforeEach(() => {
  h = setUpStore({}, notes);
  view = null;
  onLogin = vi.fn<() => void>();
  onSignOut = vi.fn<() => void>();
});

afterEach(() => {
  view?.unmount();
  h.tearDown();
  delete window.__CORVELA_VENTANA__;
});

describe("the save status", () => {
  const saved = (changes: Partial<NoteTab> = {}): NoteTab => ({
    ...emptyTab(),
    path: `${notes}/plan.md`,
    title: "plan.md",
    content: "hola",
    ...changes,
  });

  it.each<[string, NoteTab | null, string | null, string | null]>([
    ["no active document", null, notes, null],
    ["a new, empty document", emptyTab(), notes, null],
    ["a clean note", saved(), notes, "Guardado"],
    ["a dirty note", saved({ dirty: true }), notes, "Guardando…"],
    ["a note whose last save failed", saved({ dirty: true, failed: true }), notes, "No se pudo guardar"],
    ["a new text without a notes folder", { ...emptyTab(), content: "hola" }, null, "Sin guardar"],
    [
      "a new text with its own folder",
      { ...emptyTab(), content: "hola", folder: "/home/ana/Otra" },
      null,
      "Guardando…",
    ],
  ])("for %s", (_, tab, vaultPath, text) => {
    mount();
    show(tab, vaultPath);
    expect(saveStatus()?.textContent ?? null).toBe(text);
  });

  it.each<[string | null, string]>([
    [notes, "Guardando…"],
    [null, "Sin guardar"],
  ])("shows, as soon as one types into a new document with the notes folder %s, %s", (vaultPath, text) => {
    mount();
    const tab = emptyTab();
    show(tab, vaultPath);
    expect(saveStatus()).toBeNull();
    act(() => h.state().updateContent(tab.id, "h"));
    expect(saveStatus()?.textContent).toBe(text);
  });

  it("announces only a failure, at once, with its tooltip", () => {
    mount();
    show(saved());
    expect(saveStatus()?.getAttribute("role")).toBeNull();
    expect(saveStatus()?.getAttribute("aria-live")).toBe("off");
    expect(saveStatus()?.title).toBe("Todo lo escrito está en el archivo de la nota.");
    show(saved({ failed: true }));
    expect(saveStatus()?.getAttribute("role")).toBe("alert");
    expect(saveStatus()?.classList.contains("failed")).toBe(true);
    expect(saveStatus()?.title).toBe("Lo que escribiste sigue a salvo en esta computadora. Se vuelve a intentar solo.");
  });

  it("draws nothing again when an edit or new levels leave the status, title and path as they were", () => {
    const commits = vi.fn();
    view = renderView(
      <Profiler id="bar" onRender={commits}>
        <TopBar
          inShell
          store={h.docs.store}
          onLogin={onLogin}
          onSignOut={onSignOut}
          aiConnector={null}
          appearanceControls={null}
        />
      </Profiler>,
    );
    const tab = saved({ dirty: true });
    show(tab);
    const drawn = commits.mock.calls.length;
    act(() => h.state().updateContent(tab.id, "hola, otra vez"));
    act(() => h.state().updateIndentLevels(tab.id, [{ from: 0, level: 1 }]));
    expect(saveStatus()?.textContent).toBe("Guardando…");
    expect(commits).toHaveBeenCalledTimes(drawn);
  });

  it("shows nothing outside the desktop shell", () => {
    mount(false);
    show(saved({ dirty: true }));
    expect(saveStatus()).toBeNull();
  });
});

describe("the identity and the file buttons", () => {
  it("names the program and offers to open a folder in the main window", () => {
    mount();
    expect(find(".topbar-identity")?.textContent).toBe("Corvela Tessaro");
    expect(byLabel("Abrir carpeta…")).not.toBeNull();
  });

  it("shows the editor's icon beside the name and the logo on the sign-in button", () => {
    mount();
    expect(find(".topbar-identity img.topbar-app-icon")?.getAttribute("src")).toMatch(/corvela-editor-icon.*\.png$/);
    const login = find(".topbar-login");
    expect(login?.textContent).toBe("Iniciar sesión");
    expect(login?.querySelector("img.topbar-login-mark")?.getAttribute("src")).toMatch(/corvela-logo.*\.png$/);
  });

  it("names its folder and hides the open-folder button in a folder window", () => {
    window.__CORVELA_VENTANA__ = { carpeta: "/home/ana/Clases/Historia" };
    mount();
    expect(find(".topbar-identity")?.textContent).toBe("Historia");
    expect(find(".topbar-identity")?.title).toBe("/home/ana/Clases/Historia");
    expect(byLabel("Abrir carpeta…")).toBeNull();
    expect(byLabel("Abrir archivo…")).not.toBeNull();
  });

  it("shows the active note's title without its extension, with its path as tooltip", () => {
    mount();
    show({ ...emptyTab(), path: `${notes}/Plan.MD`, title: "Plan.MD" });
    expect(find(".topbar-note-title")?.textContent).toBe("Plan");
    expect(find(".topbar-note-title")?.title).toBe(`${notes}/Plan.MD`);
  });

  it("writes out the controls that would turn the note's or the folder's name around", () => {
    window.__CORVELA_VENTANA__ = { carpeta: "/home/ana/\u202Eoton" };
    mount();
    show({ ...emptyTab(), path: `${notes}/\u202Egpj.exe.md`, title: "\u202Egpj.exe.md" });
    expect(find(".topbar-note-title")?.textContent).toBe("[U+202E]gpj.exe");
    expect(find(".topbar-note-title")?.title).toBe(`${notes}/[U+202E]gpj.exe.md`);
    expect(find(".topbar-identity")?.textContent).toBe("[U+202E]oton");
    expect(find(".topbar-identity")?.title).toBe("/home/ana/[U+202E]oton");
  });

  it("opens the chosen note file", async () => {
    h.fs.setText(`${notes}/plan.md`, "# Plan");
    h.commands["plugin:dialog|open"] = () => `${notes}/plan.md`;
    mount();
    click(byLabel("Abrir archivo…"));
    await settle();
    expect(h.active().path).toBe(`${notes}/plan.md`);
    expect(h.active().content).toBe("# Plan");
  });

  it("makes a chosen folder inside the home the notes folder, with the sidebar shown", async () => {
    h.commands["plugin:dialog|open"] = () => "/home/ana/Documentos/Clases";
    act(() => h.state().setSidebar(false));
    mount();
    click(byLabel("Abrir carpeta…"));
    await settle();
    expect(h.state().vaultPath).toBe("/home/ana/Documentos/Clases");
    expect(h.state().sidebarOpen).toBe(true);
    expect(folderChoice()).toBe("elegida");
    expect(h.notices).toEqual([]);
  });

  it.each<[string, () => string, string]>([
    ["a folder outside the home", () => "/srv/notas", `No pude abrir la carpeta: ${homeFolderRuleText}`],
    [
      "a dialog that fails",
      () => {
        throw "";
      },
      "No pude abrir la carpeta.",
    ],
  ])("keeps the notes folder and tells of %s", async (_, answer, notice) => {
    h.commands["plugin:dialog|open"] = answer;
    mount();
    click(byLabel("Abrir carpeta…"));
    await settle();
    expect(h.notices).toEqual([notice]);
    expect(h.state().vaultPath).toBe(notes);
    expect(folderChoice()).toBeNull();
  });

  it("does nothing when the folder dialog is cancelled", async () => {
    h.commands["plugin:dialog|open"] = () => null;
    mount();
    click(byLabel("Abrir carpeta…"));
    await settle();
    expect(h.state().vaultPath).toBe(notes);
    expect(h.notices).toEqual([]);
    expect(folderChoice()).toBeNull();
  });
});

describe("the account", () => {
  const session: AccountSession = {
    teacherId: "t-1",
    institutionId: "i-1",
    institutionName: "Escuela 12",
    name: "",
    email: "ana@escuela.edu",
    role: "teacher",
    photo: null,
    authId: "a-1",
  };

  function signIn(changes: Partial<AccountSession> = {}): void {
    act(() => h.state().setSession({ ...session, ...changes }));
  }

  it("shows the e-mail's first letter in upper case for an account without name", () => {
    mount();
    signIn();
    expect(find(".topbar-avatar")?.textContent).toBe("A");
    expect(find(".topbar-user-name")?.textContent).toBe("ana@escuela.edu");
    expect(find(".topbar-user")?.title).toBe("ana@escuela.edu");
  });

  it("signs out from the menu: the session is cleared before the frame forgets the account", () => {
    mount();
    signIn({ name: "beatriz" });
    expect(find(".topbar-avatar")?.textContent).toBe("B");
    click(find(".topbar-user"));
    expect(find(".topbar-account-line")?.textContent).toBe("ana@escuela.edu · Escuela 12");
    const sessionAtSignOut: Array<AccountSession | null> = [];
    onSignOut.mockImplementation(() => void sessionAtSignOut.push(h.state().session));
    click(find('[role="menuitem"]'));
    expect(find('[role="menu"]')).toBeNull();
    expect(h.state().session).toBeNull();
    expect(sessionAtSignOut).toEqual([null]);
    click(find(".topbar-login"));
    expect(onLogin).toHaveBeenCalledTimes(1);
  });

  it("closes the menu on a press outside the bar and when the pointer leaves the bar", () => {
    mount();
    signIn();
    click(find(".topbar-user"));
    press(find(".topbar-account-line")!);
    expect(find('[role="menu"]')).not.toBeNull();
    press(document.body);
    expect(find('[role="menu"]')).toBeNull();

    click(find(".topbar-user"));
    expect(find('[role="menu"]')).not.toBeNull();
    act(() => {
      find(".topbar")!.dispatchEvent(new MouseEvent("mouseout", { bubbles: true, relatedTarget: document.body }));
    });
    expect(find('[role="menu"]')).toBeNull();
  });
});

describe("the sidebar toggle", () => {
  it("names what it does and toggles the sidebar", () => {
    const shortcut = sidebarShortcutLabel();
    mount();
    const toggle = find(".topbar-sidebar-toggle")!;
    expect(toggle.getAttribute("aria-label")).toBe("Ocultar la barra");
    expect(toggle.title).toBe(`Ocultar la barra (${shortcut})`);
    expect(toggle.getAttribute("aria-pressed")).toBe("true");
    click(toggle);
    expect(h.state().sidebarOpen).toBe(false);
    expect(toggle.getAttribute("aria-label")).toBe("Mostrar la barra");
    expect(toggle.title).toBe(`Mostrar la barra (${shortcut})`);
    expect(toggle.getAttribute("aria-pressed")).toBe("false");
  });

  it("is absent outside the desktop shell", () => {
    mount(false);
    expect(find(".topbar-sidebar-toggle")).toBeNull();
  });
});

describe("the editor's buttons", () => {
  it.each([
    ["Buscar", pageEvent.findOpen],
    ["Insertar casilla", pageEvent.insertCheckbox],
    ["Insertar píldora", pageEvent.insertPill],
  ])("%s raises %s without taking the focus", (label, event) => {
    const heard = vi.fn();
    const stop = onPageEvent(event, heard);
    mount();
    const button = byLabel(label)!;
    expect(press(button)).toBe(false);
    click(button);
    stop();
    expect(heard).toHaveBeenCalledTimes(1);
  });
});

describe("the AI connector", () => {
  it("shows the connector the frame hands it in the title row, before the account", () => {
    mount();
    const handed = find(".topbar-title-row .topbar-controls > .handed-connector");
    expect(handed).not.toBeNull();
    expect(handed!.nextElementSibling?.className).toBe("topbar-separator");
  });
});

describe("the appearance controls", () => {
  it("shows the controls the frame hands it in the tabs row, right after the insert buttons", () => {
    mount();
    const handed = find(".topbar-tabs-row .topbar-editor-actions > .handed-appearance");
    expect(handed).not.toBeNull();
    expect(handed!.previousElementSibling?.getAttribute("aria-label")).toBe("Insertar píldora");
    expect(find(".topbar-title-row .handed-appearance")).toBeNull();
  });
});

describe("the window drag", () => {
  function drags(): number {
    return h.shell.calls.filter((call) => call.cmd === "plugin:window|start_dragging").length;
  }

  it("starts on a primary press in the title row, not on its controls or with another button", () => {
    h.commands["plugin:window|start_dragging"] = () => null;
    mount();
    press(find(".topbar-identity-text")!);
    press(find(".topbar-spacer")!);
    expect(drags()).toBe(2);
    press(find(".topbar-spacer")!, 2);
    press(byLabel("Abrir archivo…")!);
    press(find(".topbar-separator")!);
    press(find(".topbar-note-title")!);
    expect(drags()).toBe(2);
  });

  it("ignores a drag that fails", async () => {
    h.commands["plugin:window|start_dragging"] = () => {
      throw "no drag";
    };
    mount();
    press(find(".topbar-spacer")!);
    await settle();
    expect(drags()).toBe(1);
  });

  it("does not start outside the desktop shell", () => {
    mount(false);
    press(find(".topbar-spacer")!);
    expect(drags()).toBe(0);
  });
});
