// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import { signOutAccount, type SignInResult } from "../cloud/accountSession";
import type { AccountSession } from "../documents/editorState";
import { watchNoteOwnership } from "../documents/ownershipWatch";
import { persistAndSaveAll } from "../documents/savePipeline";
import { mainWindowVaultPathOf } from "../documents/storeActions";
import { mainTabsStorageKey } from "../documents/tabsSnapshot";
import { setUpStore, type StoreHarness } from "../documents/testing/storeHarness";
import { emitPageEvent, onPageEvent, pageEvent } from "../events/pageEvents";
import { appearanceStorageKey, defaultAppearance } from "../appearance/appearanceSettings";
import { builtInSkins } from "../appearance/builtInSkins";
import { AppShell } from "./AppShell";
import { closeSaveLimitMs, destroyFailedAlert, persistFailedAlert } from "./frameClose";
import { crashReloadNotice } from "./frameCrashReload";
import { FrameServicesContext, type FrameServices } from "./frameServices";
import { renderView, settle, type RenderedView } from "../testing/renderView";
import { closeRequestedEvent, focusChangedEvent, openFilesEvent } from "../shell/windowEvents";
import { loadFrameViews } from "./frameViews";
import { inactiveClass } from "../events/rootClasses";

// The views that load on first draw are loaded ahead: these tests watch what they do once drawn.
// Loading the editor takes seconds on a busy machine.
beforeAll(() => loadFrameViews(), 60_000);

// The sign-in dialog's sign-in answers as each test says; the rest of the account is the cloud's own.
const signIn = vi.hoisted(() => vi.fn<(email: string, password: string) => Promise<SignInResult>>());
vi.mock("../cloud/accountSession", async (original) => ({ ...(await original<object>()), signIn }));

const notes = "/home/ana/Notas";

const account: AccountSession = {
  teacherId: "t-1",
  institutionId: "i-1",
  institutionName: "Escuela 12",
  name: "Ana",
  email: "ana@escuela.edu",
  role: "teacher",
  photo: null,
  authId: "a-1",
};

interface Frame {
  h: StoreHarness;
  services: FrameServices;
  restoreSession: Mock<FrameServices["restoreSession"]>;
  sendNoteToBoard: Mock<FrameServices["sendNoteToBoard"]>;
  registered: Array<string | null>;
  view: RenderedView | null;
  mount(): void;
}

let frame: Frame;

function setUpFrame(): Frame {
  const h = setUpStore({}, notes);
  // The frame restores the tabs itself: this is the snapshot it finds.
  localStorage.setItem(mainTabsStorageKey, JSON.stringify({ vaultPath: notes, tabs: [] }));
  h.commands["plugin:window|is_focused"] = () => true;
  h.commands["editor_opened_files"] = () => [];
  h.commands["plugin:window|destroy"] = () => null;
  h.commands["editor_notes_folder_allow"] = () => null;
  const registered: Array<string | null> = [];
  const restoreSession = vi.fn<FrameServices["restoreSession"]>(async () => null);
  const sendNoteToBoard = vi.fn<FrameServices["sendNoteToBoard"]>(async () => ({
    ok: true,
    message: "Nota enviada al Tablero de Corvela.",
  }));
  const services: FrameServices = {
    inShell: true,
    store: h.docs.store,
    enqueueFileWork: (task) => h.docs.queue.enqueue(task),
    persistAndSaveAll: () => persistAndSaveAll(h.docs),
    watchNoteOwnership: () => watchNoteOwnership(h.docs),
    mainWindowVaultPath: () => mainWindowVaultPathOf(localStorage),
    registerMainFolder: (folder) => registered.push(folder),
    pickNoteFile: async () => null,
    afterPathChosen: async () => {},
    restoreSession,
    signOutAccount,
    sendNoteToBoard,
    mentionRows: async () => [],
    firstListing: null,
  };
  const f: Frame = {
    h,
    services,
    restoreSession,
    sendNoteToBoard,
    registered,
    view: null,
    mount() {
      f.view = renderView(
        <FrameServicesContext.Provider value={f.services}>
          <AppShell />
        </FrameServicesContext.Provider>,
      );
    },
  };
  return f;
}

function toast(): HTMLElement | null {
  return document.querySelector(".toast");
}

function notice(detail: unknown): void {
  window.dispatchEvent(new CustomEvent(pageEvent.notice, { detail }));
}

beforeEach(() => {
  vi.useFakeTimers();
  signIn.mockReset();
  frame = setUpFrame();
});

afterEach(() => {
  frame.view?.unmount();
  frame.h.tearDown();
  delete window.__CORVELA_VENTANA__;
  vi.useRealTimers();
});

describe("the frame's toasts", () => {
  it.each([
    [10, 3200],
    [53, 3200],
    [54, 3240],
    [100, 6000],
    [200, 12_000],
    [250, 12_000],
  ])("a toast of %i characters stays %i ms", async (length, duration) => {
    const message = "x".repeat(length);
    frame.mount();
    notice(message);
    await settle();
    expect(toast()?.textContent).toBe(message);
    await settle(duration - 1);
    expect(toast()).not.toBeNull();
    await settle(1);
    expect(toast()).toBeNull();
  });

  it("counts UTF-16 units: an emoji is two", async () => {
    frame.mount();
    const message = "😀".repeat(60); // 120 units: 7,200 ms
    notice(message);
    await settle(7199);
    expect(toast()).not.toBeNull();
    await settle(1);
    expect(toast()).toBeNull();
  });

  it("writes out the controls that would turn a name in it around", async () => {
    frame.mount();
    notice("No pude abrir «\u202Egpj.exe»; la nota que tenías abierta sigue igual.");
    await settle();
    expect(toast()?.textContent).toBe("No pude abrir «[U+202E]gpj.exe»; la nota que tenías abierta sigue igual.");
  });

  it("shows one toast at a time; a new one replaces it and restarts the timer", async () => {
    frame.mount();
    notice("primera");
    await settle(3000);
    notice({ message: "segunda", kind: "ok" });
    await settle(3000);
    expect(document.querySelectorAll(".toast")).toHaveLength(1);
    expect(toast()?.textContent).toBe("segunda");
    await settle(200);
    expect(toast()).toBeNull();
  });

  it.each([
    ["a bare text is an error", "falló", "falló", "err"],
    ["a record keeps its kind", { message: "listo", kind: "ok" }, "listo", "ok"],
    ["a record without a kind is an error", { message: "sin tipo" }, "sin tipo", "err"],
  ])("%s", async (_, detail, message, kind) => {
    frame.mount();
    notice(detail);
    await settle();
    expect(toast()?.textContent).toBe(message);
    expect(toast()?.className).toBe(`toast ${kind}`);
  });

  it.each([
    ["an empty message", { message: "", kind: "ok" }],
    ["no message", { kind: "err" }],
    ["a number", 42],
  ])("a notice with %s shows nothing", async (_, detail) => {
    frame.mount();
    notice(detail);
    await settle();
    expect(toast()).toBeNull();
  });
});

describe("mounting the frame", () => {
  it("restores the tabs, then starts the saves and the ownership reports, and follows the notes folder", async () => {
    const order: string[] = [];
    const { store } = frame.h.docs;
    const hydrate = store.getState().hydrate;
    store.setState({
      hydrate: () => {
        order.push("hydrate");
        hydrate();
      },
      saveAll: async () => void order.push("saveAll"),
      refreshFromDisk: async () => void order.push("refreshFromDisk"),
    });
    const watch = frame.services.watchNoteOwnership;
    frame.services.watchNoteOwnership = () => {
      order.push("watchNoteOwnership");
      return watch();
    };
    frame.restoreSession.mockImplementation(async () => {
      order.push("restoreSession");
      return null;
    });
    frame.mount();
    expect(order).toEqual(["hydrate", "saveAll", "refreshFromDisk", "restoreSession", "watchNoteOwnership"]);
    expect(frame.registered).toEqual([notes]);
    store.getState().setVault("/home/ana/Otra");
    expect(frame.registered.at(-1)).toBe("/home/ana/Otra");
    expect(frame.h.ownership.reports.length).toBeGreaterThan(0);
    expect(document.querySelector(".app > .editor-host")).not.toBeNull();
  });

  it("in a folder window registers the main window's stored folder once and does not follow the store", () => {
    window.__CORVELA_VENTANA__ = { carpeta: "/home/ana/Proyecto" };
    frame.mount();
    expect(frame.registered).toEqual([notes]);
    frame.h.docs.store.getState().setVault("/home/ana/Otra");
    expect(frame.registered).toEqual([notes]);
  });

  it("opens queued paths at mount and on each event, in order, one open at a time", async () => {
    const queues = [["/n/a.md", "/n/b.md"], ["/n/c.md"], ["/n/d.md"]];
    frame.h.commands["editor_opened_files"] = () => queues.shift() ?? [];
    const opened: string[] = [];
    const releases: Array<() => void> = [];
    frame.h.docs.store.setState({
      openPath: (path) =>
        new Promise<void>((resolve) => {
          opened.push(path);
          releases.push(resolve);
        }),
    });
    frame.mount();
    frame.h.shell.emit(openFilesEvent, null);
    frame.h.shell.emit(openFilesEvent, null);
    await settle();
    // Each fetch opens its own first path; the next of a fetch waits for the one before it.
    expect(opened).toEqual(["/n/a.md", "/n/c.md", "/n/d.md"]);
    releases[0]!();
    await settle();
    expect(opened).toEqual(["/n/a.md", "/n/c.md", "/n/d.md", "/n/b.md"]);
    expect(frame.h.shell.calls.filter((call) => call.cmd === "editor_opened_files")).toHaveLength(3);
  });

  it("a failed fetch of queued paths opens nothing", async () => {
    frame.h.commands["editor_opened_files"] = () => {
      throw "sin cola";
    };
    const openPath = vi.fn(async () => {});
    frame.h.docs.store.setState({ openPath });
    frame.mount();
    await settle();
    expect(openPath).not.toHaveBeenCalled();
  });

  it.each([
    ["a page loaded again after its web process ended shows the notice", () => true, crashReloadNotice],
    ["a page's first load shows nothing", () => false, null],
    [
      "a failed question shows nothing",
      () => Promise.reject("Command plugin:window|take_crash_reload not allowed"),
      null,
    ],
  ])("asks the shell once at mount whether the web process ended before: %s", async (_, answer, shown) => {
    frame.h.commands["plugin:window|take_crash_reload"] = answer;
    frame.mount();
    await settle();
    expect(frame.h.shell.calls.filter((call) => call.cmd === "plugin:window|take_crash_reload")).toHaveLength(1);
    expect(toast()?.textContent ?? null).toBe(shown);
    if (shown !== null) expect(toast()!.classList.contains("err")).toBe(true);
  });

  it("stops everything it started when it unmounts", async () => {
    frame.mount();
    await settle();
    frame.view!.unmount();
    frame.view = null;
    expect(frame.h.shell.listenerCount(openFilesEvent)).toBe(0);
    expect(frame.h.shell.listenerCount(closeRequestedEvent)).toBe(0);
    expect(frame.h.shell.listenerCount(focusChangedEvent)).toBe(0);
    const reports = frame.h.ownership.reports.length;
    frame.h.docs.store.getState().setVault("/home/ana/Otra");
    await settle();
    expect(frame.h.ownership.reports.length).toBe(reports);
    expect(frame.registered).toEqual([notes]);
  });
});

describe("the collection panel over the editor", () => {
  it("makes the editor host inert while it is shown, taking the focus out of it", async () => {
    frame.mount();
    const host = document.querySelector<HTMLElement>(".editor-host")!;
    const field = document.createElement("textarea");
    host.append(field);
    field.focus();
    const { store } = frame.h.docs;
    await act(async () => store.getState().setTessaroOpen(true));
    expect(host.hasAttribute("inert")).toBe(true);
    expect(document.activeElement).not.toBe(field);
    await act(async () => store.getState().setSidebar(false));
    expect(host.hasAttribute("inert")).toBe(false);
    field.remove();
  });

  it("is opened and closed by the sidebar's button, lies between the editor and the sidebar, and closes with the sidebar", async () => {
    frame.mount();
    await settle();
    const panel = () => document.querySelector<HTMLElement>(".tessaro-panel");
    const button = () => document.querySelector<HTMLButtonElement>("aside.sidebar .sidebar-tessaro")!;
    expect(panel()).toBeNull();

    act(() => button().click());
    expect(frame.h.docs.store.getState().tessaroOpen).toBe(true);
    expect(panel()?.previousElementSibling?.className).toBe("editor-host");
    expect(panel()?.nextElementSibling?.matches("aside.sidebar")).toBe(true);
    // Nobody is signed in: the panel asks for the account without reaching the cloud.
    expect(panel()?.textContent).toContain("Entrar con mi cuenta de Corvela");
    // Its sign-in button opens the window's sign-in dialog.
    expect(document.querySelector(".login-modal")).toBeNull();
    const signIn = [...panel()!.querySelectorAll("button")].find(
      (b) => b.textContent === "Entrar con mi cuenta de Corvela",
    )!;
    act(() => signIn.click());
    expect(document.querySelector(".login-modal")).not.toBeNull();

    act(() => button().click());
    expect(panel()).toBeNull();
    act(() => button().click());
    expect(panel()).not.toBeNull();

    // Closing the sidebar closes the panel with it: it does not come back with the sidebar.
    act(() => frame.h.docs.store.getState().setSidebar(false));
    expect(panel()).toBeNull();
    act(() => frame.h.docs.store.getState().setSidebar(true));
    expect(panel()).toBeNull();
    expect(button().getAttribute("aria-pressed")).toBe("false");
  });
});

describe("window focus", () => {
  it("a window that starts without focus is inactive at once and returns only when it becomes active", async () => {
    frame.h.commands["plugin:window|is_focused"] = () => false;
    const refresh = vi.fn(async () => {});
    const returns = vi.fn();
    const stopReturns = onPageEvent(pageEvent.focusReturn, returns);
    frame.mount();
    frame.h.docs.store.setState({ refreshFromDisk: refresh });
    await settle();
    const root = document.documentElement;
    expect(root.classList.contains(inactiveClass)).toBe(true);
    frame.h.shell.emit(focusChangedEvent, { focused: true });
    expect(root.classList.contains(inactiveClass)).toBe(false);
    frame.h.shell.emit(focusChangedEvent, { focused: true });
    expect(returns).toHaveBeenCalledTimes(1);
    expect(refresh).toHaveBeenCalledTimes(1);
    frame.h.shell.emit(focusChangedEvent, { focused: false });
    expect(root.classList.contains(inactiveClass)).toBe(true);
    frame.view!.unmount();
    frame.view = null;
    expect(root.classList.contains(inactiveClass)).toBe(false);
    stopReturns();
  });

  it("a focus change heard before the focus query answers wins over the answer", async () => {
    let answer!: (focused: boolean) => void;
    frame.h.commands["plugin:window|is_focused"] = () => new Promise<boolean>((resolve) => (answer = resolve));
    frame.mount();
    frame.h.shell.emit(focusChangedEvent, { focused: false });
    answer(true);
    await settle();
    expect(document.documentElement.classList.contains(inactiveClass)).toBe(true);
  });
});

describe("closing the window", () => {
  function requestClose(): void {
    frame.h.shell.emit(closeRequestedEvent, null);
  }
  function destroys(): number {
    return frame.h.shell.calls.filter((call) => call.cmd === "plugin:window|destroy").length;
  }

  it("saves and then destroys the window", async () => {
    frame.mount();
    const tab = frame.h.active();
    frame.h.docs.store.getState().updateContent(tab.id, "texto nuevo");
    requestClose();
    await settle();
    expect(frame.h.fs.files(notes)).toHaveLength(1);
    expect(destroys()).toBe(1);
    expect(JSON.parse(localStorage.getItem(mainTabsStorageKey)!).tabs[0].content).toBe("texto nuevo");
  });

  it("keeps the window with an alert when the snapshot cannot be kept, and lets the user close again", async () => {
    frame.mount();
    const persist = vi.fn(() => false);
    frame.h.docs.store.setState({ persist });
    requestClose();
    await settle(closeSaveLimitMs);
    expect(frame.h.alerts).toEqual([persistFailedAlert]);
    expect(destroys()).toBe(0);
    persist.mockReturnValue(true);
    requestClose();
    await settle();
    expect(destroys()).toBe(1);
  });

  it("does not wait longer than 2,500 ms for a slow save, and ignores requests meanwhile", async () => {
    frame.services.persistAndSaveAll = () => new Promise<void>(() => {});
    frame.mount();
    requestClose();
    await settle(1000);
    requestClose();
    await settle(closeSaveLimitMs - 1001);
    expect(destroys()).toBe(0);
    await settle(1);
    expect(destroys()).toBe(1);
    expect(frame.h.alerts).toEqual([]);
  });

  it("logs a failed save and still closes", async () => {
    frame.services.persistAndSaveAll = async () => {
      throw new Error("disco lleno");
    };
    frame.mount();
    requestClose();
    await settle();
    expect(console.error).toHaveBeenCalledWith("Error al guardar al cerrar:", new Error("disco lleno"));
    expect(destroys()).toBe(1);
  });

  it("logs and alerts when the window cannot be destroyed, and lets the user close again", async () => {
    let refuse = true;
    frame.h.commands["plugin:window|destroy"] = () => {
      if (refuse) throw "no se pudo";
      return null;
    };
    frame.mount();
    requestClose();
    await settle();
    expect(console.error).toHaveBeenCalledWith("Error al cerrar:", "no se pudo");
    expect(frame.h.alerts).toEqual([destroyFailedAlert]);
    refuse = false;
    requestClose();
    await settle();
    expect(destroys()).toBe(2);
    expect(frame.h.alerts).toEqual([destroyFailedAlert]);
  });

  it("keeps the snapshot when the page goes away", () => {
    frame.mount();
    const persist = vi.fn(() => true);
    frame.h.docs.store.setState({ persist });
    window.dispatchEvent(new Event("beforeunload"));
    expect(persist).toHaveBeenCalledTimes(1);
  });
});

describe("the hosted views", () => {
  const root = document.documentElement;
  const welcome = () => document.querySelector(".folder-welcome, [role=dialog]");

  it("asks the folder question in the main window until it is answered, and never again", async () => {
    frame.mount();
    await settle();
    expect(welcome()).not.toBeNull();
    act(() => {
      welcome()!.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    });
    await settle();
    expect(welcome()).toBeNull();
    expect(localStorage.getItem("corvela_editor_carpeta_elegida")).toBe("despues");
    frame.view?.unmount();
    frame.mount();
    await settle();
    expect(welcome()).toBeNull();
  });

  it("does not ask in a folder window", async () => {
    window.__CORVELA_VENTANA__ = { carpeta: notes };
    frame.mount();
    await settle();
    expect(welcome()).toBeNull();
  });

  it("places the editor beside the sidebar and follows its visibility and width", async () => {
    localStorage.setItem("corvela_editor_barra_ancho", "300");
    frame.mount();
    await settle();
    expect(root.classList.contains("sidebar-open")).toBe(true);
    expect(root.style.getPropertyValue("--sidebar-w")).toBe("300px");
    expect(document.querySelector("aside.sidebar")).not.toBeNull();
    act(() => frame.h.docs.store.getState().setSidebar(false));
    expect(root.classList.contains("sidebar-open")).toBe(false);
    expect(document.querySelector("aside.sidebar")).toBeNull();
  });

  it("opens the find bar on each request, opens it for a next-match request while hidden, and closes it", async () => {
    frame.mount();
    await settle();
    expect(document.querySelector(".find-bar")).toBeNull();
    act(() => {
      emitPageEvent(pageEvent.findNext);
    });
    await settle(20);
    expect(document.querySelector(".find-bar")).not.toBeNull();
    expect(root.classList.contains("find-open")).toBe(true);
    act(() => {
      document.querySelector<HTMLButtonElement>('.find-bar button[aria-label="Cerrar buscador"]')!.click();
    });
    expect(document.querySelector(".find-bar")).toBeNull();
    expect(root.classList.contains("find-open")).toBe(false);
  });

  it("hands the top bar the AI connector and the account's sign-out", async () => {
    for (const key of ["rq_auth_session", "corvela_editor_session", "otra_clave"]) localStorage.setItem(key, "x");
    frame.mount();
    await settle();
    expect(document.querySelector(".topbar .topbar-controls > .ai-connector")).not.toBeNull();
    act(() =>
      frame.h.docs.store.getState().setSession({ ...account, institutionId: "", institutionName: "", email: "" }),
    );
    act(() => document.querySelector<HTMLButtonElement>(".topbar-user")!.click());
    act(() => document.querySelector<HTMLButtonElement>('.topbar [role="menuitem"]')!.click());
    await settle();
    expect(frame.h.docs.store.getState().session).toBeNull();
    expect(["rq_auth_session", "corvela_editor_session", "otra_clave"].map((key) => localStorage.getItem(key))).toEqual(
      [null, null, "x"],
    );
  });
});

describe("the appearance in the frame", () => {
  const root = document.documentElement;
  afterEach(() => {
    root.removeAttribute("style");
    root.classList.remove("editor-white-hover");
  });

  it("mounts the controls after the insert buttons, applies the saved skin and sends its accent", async () => {
    const nord = builtInSkins.find((skin) => skin.name === "Nord")!;
    localStorage.setItem(
      appearanceStorageKey,
      JSON.stringify({ ...defaultAppearance, colors: nord.colors, skin: "Nord" }),
    );
    const accents: unknown[] = [];
    frame.h.commands["editor_native_accent"] = (args) => {
      accents.push(args.accent);
      return null;
    };
    frame.mount();
    await settle();
    const controls = document.querySelector(".topbar-tabs-row .topbar-editor-actions > .appearance-controls");
    expect(controls?.previousElementSibling?.getAttribute("aria-label")).toBe("Insertar píldora");
    expect(root.style.getPropertyValue("--bg")).toBe(nord.colors.background);
    expect(root.style.getPropertyValue("--open-note")).toBe(nord.colors.openNote);
    expect(accents).toContain(nord.colors.accent);
    act(() => {
      emitPageEvent(pageEvent.openAppearance, "palette");
    });
    expect(document.querySelector('.styles-modal[role="dialog"]')?.textContent).toContain("Estilos y colores");
  });
});

describe("the account", () => {
  const loginButton = () => document.querySelector<HTMLButtonElement>(".topbar-login");
  const dialog = () => document.querySelector(".login-modal");

  it.each<[string, () => Promise<AccountSession | null>, AccountSession | null]>([
    [
      "an account found replaces the stored one",
      async () => ({ ...account, name: "Ana María" }),
      { ...account, name: "Ana María" },
    ],
    ["no login clears it", async () => null, null],
    ["a rejection changes nothing", async () => Promise.reject(new Error("sin red")), account],
  ])("at mount the restored account: %s", async (_, restore, expected) => {
    act(() => frame.h.docs.store.getState().setSession(account));
    frame.restoreSession.mockImplementation(restore);
    frame.mount();
    await settle();
    expect(frame.restoreSession).toHaveBeenCalledTimes(1);
    expect(frame.h.docs.store.getState().session).toEqual(expected);
  });

  it("a sign-in finished before the restore answers stays", async () => {
    let answer: (session: AccountSession | null) => void = () => {};
    frame.restoreSession.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    frame.mount();
    await settle();
    act(() => frame.h.docs.store.getState().setSession(account));
    answer(null);
    await settle();
    expect(frame.h.docs.store.getState().session).toEqual(account);
  });

  it("Iniciar sesión opens the sign-in dialog, and a sign-in shows the account in the top bar", async () => {
    signIn.mockResolvedValue({ ok: true, message: "Sesión iniciada", session: account });
    frame.mount();
    await settle();
    expect(dialog()).toBeNull();
    act(() => loginButton()!.click());
    expect(dialog()).not.toBeNull();
    await signInThroughDialog();
    expect(signIn).toHaveBeenCalledWith("ana@escuela.edu", "clave");
    expect(dialog()).toBeNull();
    expect(loginButton()).toBeNull();
    expect(document.querySelector(".topbar-user-name")?.textContent).toBe("Ana");
  });
});

/** Fills the sign-in dialog and submits it. */
async function signInThroughDialog(): Promise<void> {
  const fill = (selector: string, value: string) =>
    act(() => {
      const input = document.querySelector<HTMLInputElement>(selector)!;
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set?.call(input, value);
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
  fill('.login-modal input[autocomplete="username"]', "ana@escuela.edu");
  fill('.login-modal input[autocomplete="current-password"]', "clave");
  act(() => document.querySelector<HTMLButtonElement>(".login-modal .btn-primary")!.click());
  await settle();
}

/** Makes a note the active one, shown in the editor. */
function showNote(content: string, path: string | null = `${notes}/Plan.md`): void {
  const title = path === null ? "Sin título" : path.slice(path.lastIndexOf("/") + 1);
  act(() =>
    frame.h.docs.store.setState({ tabs: [{ id: "n1", path, title, content, dirty: false }], activeTabId: "n1" }),
  );
}

/** A right-click in the note, with Shift held or not. */
function rightClick(shiftKey: boolean, clientX = 300, clientY = 300): void {
  act(() => {
    document
      .querySelector(".editor-host .cm-content")!
      .dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX, clientY, shiftKey }));
  });
}

/** Clicks a menu item: an HTML button or a sector of the radial menu. */
function choose(label: string): void {
  const target = document.querySelector(`[aria-label=${JSON.stringify(label)}]`);
  if (!target) throw new Error(`no item ${label}`);
  act(() => {
    target.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true }));
  });
}

describe("the editor's menus", () => {
  const quickMenu = () => document.querySelector(".quick-menu");
  const radialMenu = () => document.querySelector(".radial-menu");

  it("a right-click opens the quick menu at the pointer, Shift and a right-click the radial menu", async () => {
    frame.mount();
    await settle();
    showNote("Hola");
    rightClick(false, 320, 410);
    expect(quickMenu()).not.toBeNull();
    expect(radialMenu()).toBeNull();
    expect(
      [...quickMenu()!.querySelectorAll(".quick-action")].map((button) => button.getAttribute("aria-label")),
    ).toEqual([
      "Nuevo check",
      "Nueva píldora",
      "Cambiar fuente",
      "Cambiar claro u oscuro",
      "Cambiar colores",
      "Nuevo",
      "Guardar como",
      "Duplicar",
      "Enviar a Tablero",
      "Enviar por email",
      "Enviar por WhatsApp",
    ]);
    choose("Cerrar menú");
    expect(quickMenu()).toBeNull();

    rightClick(true);
    expect(quickMenu()).toBeNull();
    expect(
      [...radialMenu()!.querySelectorAll(".radial-sector")].map((sector) => sector.getAttribute("aria-label")),
    ).toEqual(["Enviar al tablero", "Copiar todo", "Dictar", "Elegir micrófono"]);
  });

  it.each([
    ["Cambiar fuente", "Fuente"],
    ["Cambiar claro u oscuro", "Estilo"],
    ["Cambiar colores", "Colores"],
  ])("%s opens the top bar's %s panel", async (item, button) => {
    frame.mount();
    await settle();
    rightClick(false);
    choose(item);
    await settle();
    const expanded = [...document.querySelectorAll(".appearance-controls .appearance-button")]
      .filter((element) => element.getAttribute("aria-expanded") === "true")
      .map((element) => element.getAttribute("aria-label"));
    expect(expanded).toEqual([button]);
  });

  it("an item closes its menu and then acts: a placeholder shows its toast", async () => {
    frame.mount();
    await settle();
    rightClick(false);
    choose("Enviar por WhatsApp");
    expect(quickMenu()).toBeNull();
    await settle();
    expect(toast()?.textContent).toBe("Enviar por WhatsApp estará disponible próximamente.");
    expect(toast()?.className).toBe("toast ok");
  });

  it("sending while signed out signs in first and sends the note 50 ms after the sign-in", async () => {
    signIn.mockResolvedValue({ ok: true, message: "Sesión iniciada", session: account });
    frame.mount();
    await settle();
    showNote("# Plan de clase");
    rightClick(false);
    choose("Enviar a Tablero");
    expect(document.querySelector(".login-modal")).not.toBeNull();
    await signInThroughDialog();
    expect(document.querySelector(".login-modal")).toBeNull();
    await settle(49);
    expect(frame.sendNoteToBoard).not.toHaveBeenCalled();
    await settle(1);
    expect(frame.sendNoteToBoard).toHaveBeenCalledTimes(1);
    expect(frame.sendNoteToBoard).toHaveBeenCalledWith(account, "# Plan de clase", "Plan");
    await settle();
    expect(toast()?.textContent).toBe("Nota enviada al Tablero de Corvela.");
  });

  it("closing the sign-in dialog drops the waiting send, also while its sign-in still runs", async () => {
    let answer: (result: SignInResult) => void = () => {};
    signIn.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    frame.mount();
    await settle();
    showNote("texto");
    rightClick(true);
    choose("Enviar al tablero");
    await signInThroughDialog();
    act(() => document.querySelector<HTMLButtonElement>('.login-modal button[aria-label="Cerrar"]')!.click());
    expect(document.querySelector(".login-modal")).toBeNull();
    answer({ ok: true, message: "Sesión iniciada", session: account });
    await settle(200);
    expect(frame.h.docs.store.getState().session).toEqual(account);
    expect(frame.sendNoteToBoard).not.toHaveBeenCalled();
  });

  it("Dictar opens the dictation card, whose text lands in the note", async () => {
    frame.h.commands["editor_voice_start"] = () => null;
    frame.h.commands["editor_voice_level"] = () => 0.05;
    frame.h.commands["editor_voice_stop"] = () => "dictado de prueba";
    frame.mount();
    await settle();
    showNote("");
    rightClick(true);
    choose("Dictar");
    expect(radialMenu()).toBeNull();
    expect(document.querySelector(".dictation-card")).not.toBeNull();
    await settle(200);
    act(() =>
      [...document.querySelectorAll<HTMLButtonElement>(".dictation-card button")]
        .find((b) => b.textContent === "Listo")!
        .click(),
    );
    await settle();
    expect(document.querySelector(".dictation-overlay")).toBeNull();
    expect(frame.h.docs.store.getState().activeTab()?.content).toBe("dictado de prueba");
  });

  it("a dictation that cannot start becomes an error toast, and the card goes", async () => {
    frame.h.commands["editor_voice_start"] = () => {
      throw "Ya hay un dictado en curso.";
    };
    frame.mount();
    await settle();
    rightClick(true);
    choose("Dictar");
    await settle();
    expect(document.querySelector(".dictation-overlay")).toBeNull();
    expect(toast()?.textContent).toBe("Ya hay un dictado en curso.");
    expect(toast()?.className).toBe("toast err");
  });

  it("Elegir micrófono opens the picker until it asks to close", async () => {
    frame.mount();
    await settle();
    rightClick(true);
    choose("Elegir micrófono");
    await settle();
    expect(document.querySelector(".mic-picker")).not.toBeNull();
    act(() => document.querySelector<HTMLButtonElement>('.mic-picker button[aria-label="Cerrar"]')!.click());
    expect(document.querySelector(".mic-picker")).toBeNull();
  });
});

describe("outside the desktop shell", () => {
  // The frame is told so: the fake shell stays, and hears nothing from it.
  beforeEach(() => (frame.services.inShell = false));

  it("runs no saves, registrations, queued paths or close handling, but shows toasts and follows page focus", async () => {
    const saveAll = vi.fn(async () => {});
    const refreshFromDisk = vi.fn(async () => {});
    frame.h.docs.store.setState({ saveAll, refreshFromDisk });
    const watch = vi.spyOn(frame.services, "watchNoteOwnership");
    frame.mount();
    await settle();
    expect(saveAll).not.toHaveBeenCalled();
    expect(refreshFromDisk).not.toHaveBeenCalled();
    expect(watch).not.toHaveBeenCalled();
    expect(frame.registered).toEqual([]);
    expect(frame.h.shell.calls).toEqual([]);

    window.dispatchEvent(new Event("blur"));
    expect(document.documentElement.classList.contains(inactiveClass)).toBe(true);
    window.dispatchEvent(new Event("focus"));
    expect(document.documentElement.classList.contains(inactiveClass)).toBe(false);
    expect(refreshFromDisk).not.toHaveBeenCalled();

    notice("hola");
    await settle();
    expect(toast()?.textContent).toBe("hola");
  });

  it("shows neither the sidebar nor the collection panel", async () => {
    frame.mount();
    await settle();
    act(() => frame.h.docs.store.setState({ sidebarOpen: true, tessaroOpen: true }));
    expect(document.querySelector("aside.sidebar")).toBeNull();
    expect(document.querySelector(".tessaro-panel")).toBeNull();
    expect(document.querySelector(".editor-host")?.hasAttribute("inert")).toBe(false);
  });
});

describe("the frame's cloud mirror", () => {
  const session: AccountSession = { ...account };
  const boundFolders = () =>
    Object.keys(JSON.parse(localStorage.getItem("corvela-editor-mirror:bindings:v1") ?? '{"last":{}}').last);

  it.each([
    ["the main window", undefined, true, [notes]],
    ["a folder window", { carpeta: "/home/ana/Proyecto" }, true, []],
    ["the main window outside the desktop shell", undefined, false, []],
  ])("in %s binds the notes folder to the signed-in account: %j", async (_window, folderWindow, inShell, bound) => {
    if (folderWindow) window.__CORVELA_VENTANA__ = folderWindow;
    frame.services.inShell = inShell;
    frame.mount();
    act(() => frame.h.docs.store.getState().setSession(session));
    await settle();
    expect(boundFolders()).toEqual(bound);
    frame.view?.unmount();
    frame.view = null;
    frame.h.fs.makeFolder("/home/ana/Otra");
    act(() => frame.h.docs.store.getState().setVault("/home/ana/Otra"));
    expect(boundFolders()).toEqual(bound);
  });
});
