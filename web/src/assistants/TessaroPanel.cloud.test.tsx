import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createEditorStore } from "../documents/createEditorStore";
import type { AccountSession, EditorStoreApi } from "../documents/editorState";
import { fakeOwnership } from "../documents/testing/storeHarness";
import { emitPageEvent, pageEvent } from "../events/pageEvents";
import { installFakeShell, type FakeShell } from "../shell/fakeShell";
import { renderView, type RenderedView } from "../testing/renderView";
import type { CollectionIdentity } from "./collectionItem";
import type { CloudAccess } from "./cloudAccess";
import { TessaroPanel } from "./TessaroPanel";
import {
  goOffline,
  requestLines,
  signedInTeacher,
  standin,
  useCollectionStandin,
  type SignedInTeacher,
} from "./testing/collectionStandin";
import { buttonNamed, click, doubleClick, labelled, press, type } from "./testing/domActions";
import { during, until, wait } from "./testing/waiting";

useCollectionStandin();

let shell: FakeShell;
let view: RenderedView | null = null;
let store: EditorStoreApi;
let onLogin: ReturnType<typeof vi.fn<() => void>>;

beforeEach(() => {
  shell = installFakeShell((cmd) => {
    if (cmd === "plugin:opener|open_url") return null;
    return null;
  });
  onLogin = vi.fn<() => void>();
});

afterEach(() => {
  view?.unmount();
  view = null;
  shell.uninstall();
});

let cloud: CloudAccess;

async function signedIn(): Promise<SignedInTeacher> {
  const ana = await signedInTeacher();
  cloud = ana.cloud;
  return ana;
}

function mount(session: AccountSession | null): HTMLElement {
  store = createEditorStore({ session, storage: () => null, ownership: fakeOwnership() }).store;
  view = renderView(<TessaroPanel store={store} onLogin={onLogin} cloud={cloud} />);
  return view.container;
}

const panel = () => view!.container;
// The delete question is drawn into the page's body, above the panel.
const question = () => document.querySelector('[role="dialog"]');
const text = () => panel().textContent ?? "";
const itemTexts = () =>
  Array.from(panel().querySelectorAll(".collection-item-body > :first-child")).map((node) => node.textContent);
const rpcCalls = async (name: string) =>
  (await during(requestLines())).filter((line) => line === `POST /rest/v1/rpc/${name}`).length;
const addBox = () => labelled<HTMLInputElement>(panel(), "Escribí una nota o pegá un enlace");
const loaded = () => until(() => addBox() !== null, "the loaded panel");

async function seed(
  owner: CollectionIdentity,
  content: string,
  createdAt: string,
  extra: Record<string, unknown> = {},
) {
  return during(standin.addCollectionItem({ ...owner, content, createdAt, ...extra }));
}

describe("the panel's views", () => {
  it("asks a signed-out person to sign in, and asks the cloud nothing", async () => {
    await standin.clearRequests();
    cloud = async () => {
      throw new Error("no cloud while signed out");
    };
    mount(null);
    expect(text()).toContain("Mis notas");
    expect(text()).toContain(
      "Entrá con tu cuenta de Corvela para ver en Mis notas lo que guardás desde el teléfono, Corvela Desk y Corvela Board.",
    );
    expect(text()).toContain("Las notas de tu computadora siguen disponibles con o sin cuenta.");
    click(buttonNamed(panel(), "Entrar con mi cuenta de Corvela"));
    expect(onLogin).toHaveBeenCalledTimes(1);
    await wait(100);
    expect(await requestLines()).toEqual([]);
  });

  it("loads the owner's items newest first, with the count and the chat under them", async () => {
    const { session, owner } = await signedIn();
    await seed(owner, "primera", "2024-01-01T10:00:00Z");
    await seed(owner, "tercera", "2024-03-01T10:00:00Z");
    await seed(owner, "segunda", "2024-02-01T10:00:00Z");
    mount(session);
    expect(text()).toContain("Cargando Mis notas…");
    await loaded();
    expect(itemTexts()).toEqual(["tercera", "segunda", "primera"]);
    expect(text()).toContain("3 elementos");
    expect(labelled(panel(), "Chat sobre tus notas")).not.toBeNull();
    // The add box takes the focus once the owner is known.
    await until(() => document.activeElement === addBox(), "the focus in the add box");
  });

  it("falls back to the account's ids when the cloud names no owner", async () => {
    const { session, owner } = await signedIn();
    await seed(owner, "mía", "2024-01-01T10:00:00Z");
    await standin.fault({ path: "/rest/v1/rpc/tessaro_yo", status: 200, body: [] });
    mount(session);
    await loaded();
    expect(itemTexts()).toEqual(["mía"]);
    expect(text()).toContain("1 elemento");
  });

  it("shows the load error with another try, which loads again", async () => {
    const { session, owner } = await signedIn();
    await seed(owner, "mía", "2024-01-01T10:00:00Z");
    await standin.fault({
      path: "/rest/v1/rpc/tessaro_yo",
      status: 500,
      body: { message: "caído", code: "XX000" },
      times: 1,
    });
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    mount(session);
    await until(() => text().includes("No se pudo cargar Mis notas. Volvé a intentarlo."), "the load error");
    expect(errors).toHaveBeenCalledWith("Tessaro: no se pudo cargar:", expect.anything());
    expect(buttonNamed(panel(), "Entrar con mi cuenta de Corvela")).toBeUndefined();
    click(buttonNamed(panel(), "Volver a intentar"));
    await loaded();
    expect(itemTexts()).toEqual(["mía"]);
  });

  it.each<[string, (ana: SignedInTeacher) => Promise<void>, string, string]>([
    [
      "a closed session",
      async (ana) => {
        await ana.client.auth.signOut({ scope: "local" });
      },
      "Tu sesión de Corvela se cerró. Entrá de nuevo con tu cuenta para ver Mis notas.",
      "Entrar con mi cuenta de Corvela",
    ],
    [
      "the page offline",
      async () => {
        goOffline();
        await standin.down();
      },
      "Sin conexión a internet. Mis notas vuelve cuando haya conexión. Tus notas guardadas en esta computadora siguen aquí.",
      "Volver a intentar",
    ],
  ])("explains %s", async (_case, happen, sentence, action) => {
    const ana = await signedIn();
    await happen(ana);
    vi.spyOn(console, "error").mockImplementation(() => {});
    mount(ana.session);
    await until(() => text().includes(sentence), "the sentence");
    click(buttonNamed(panel(), action));
    if (action === "Entrar con mi cuenta de Corvela") expect(onLogin).toHaveBeenCalledTimes(1);
  });

  it("shows the sign-in view on signing out and loads anew on signing in or a new record of the login", async () => {
    const { session, owner } = await signedIn();
    await seed(owner, "mía", "2024-01-01T10:00:00Z");
    mount(session);
    await loaded();
    act(() => store.getState().setSession(null));
    expect(text()).toContain("Entrar con mi cuenta de Corvela");
    expect(addBox()).toBeNull();

    await during(standin.clearRequests());
    act(() => store.getState().setSession(session));
    await loaded();
    expect(await rpcCalls("tessaro_yo")).toBe(1);
    // A restore builds a new record of the same account.
    act(() => store.getState().setSession({ ...session }));
    await until(async () => (await rpcCalls("tessaro_yo")) === 2, "a second load");
    await loaded();
    expect(itemTexts()).toEqual(["mía"]);
  });
});

describe("adding", () => {
  it("adds a note at the top and empties the box; a text of blanks sends nothing", async () => {
    const { session, owner } = await signedIn();
    await seed(owner, "vieja", "2024-01-01T10:00:00Z");
    mount(session);
    await loaded();
    const add = () => buttonNamed(panel(), "Agregar")!;

    type(addBox(), "   ");
    expect(add().disabled).toBe(true);
    await during(standin.clearRequests());
    press(addBox()!, "Enter");
    await wait(50);
    expect(await rpcCalls("tessaro_agregar")).toBe(0);

    type(addBox(), "  Llevar mapas  ");
    expect(add().disabled).toBe(false);
    press(addBox()!, "Enter");
    await until(() => itemTexts()[0] === "Llevar mapas", "the new note on top");
    expect(addBox()!.value).toBe("");
    expect(itemTexts()).toEqual(["Llevar mapas", "vieja"]);
    expect(await during(standin.rows("tessaro_items"))).toEqual(
      expect.arrayContaining([expect.objectContaining({ content: "Llevar mapas", user_id: owner.userId })]),
    );
  });

  it("keeps the text and explains a text too long", async () => {
    const { session } = await signedIn();
    mount(session);
    await loaded();
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    // The box stops typing at 20,000 letters; a pasted text past that meets the cloud's limit.
    type(addBox(), "x".repeat(20_001));
    click(buttonNamed(panel(), "Agregar"));
    await until(
      () => text().includes("Es demasiado largo. En Mis notas podés guardar hasta 20.000 letras por nota o enlace."),
      "the notice",
    );
    expect(addBox()!.value).toHaveLength(20_001);
    expect(errors).toHaveBeenCalledWith("Tessaro: no se pudo agregar:", expect.anything());
  });

  it("reloads the list when the add answers no row", async () => {
    const { session, owner } = await signedIn();
    mount(session);
    await loaded();
    await during(standin.fault({ path: "/rest/v1/rpc/tessaro_agregar", status: 200, body: [], times: 1 }));
    await seed(owner, "de otro lado", "2024-01-01T10:00:00Z");
    type(addBox(), "nota");
    click(buttonNamed(panel(), "Agregar"));
    await until(() => itemTexts().includes("de otro lado"), "the reloaded list");
    expect(addBox()!.value).toBe("");
  });
});

describe("the live list", () => {
  it("reloads once for a burst of changes and shows what another device added", async () => {
    const { session, owner } = await signedIn();
    mount(session);
    await loaded();
    await during(standin.waitForChannel(`tessaro:usuario:${owner.userId}`));
    await wait(400);
    await during(standin.clearRequests());
    await seed(owner, "del teléfono", "2024-01-01T10:00:00Z");
    await until(() => itemTexts().includes("del teléfono"), "the other device's item");
    expect(await rpcCalls("tessaro_listar")).toBe(1);

    await during(standin.clearRequests());
    const topic = `tessaro:usuario:${owner.userId}`;
    await during(
      Promise.all(
        Array.from({ length: 10 }, (_, i) =>
          standin.broadcast(topic, "cambio", { kind: "note", action: "changed", id: `n${i}` }),
        ),
      ),
    );
    await wait(700);
    expect(await rpcCalls("tessaro_listar")).toBe(1);
  });

  it("reloads when the window becomes active again, and leaves the channel when hidden", async () => {
    const { session, owner } = await signedIn();
    mount(session);
    await loaded();
    await during(standin.waitForChannel(`tessaro:usuario:${owner.userId}`));
    await wait(400);
    await during(standin.clearRequests());
    act(() => emitPageEvent(pageEvent.focusReturn));
    await until(async () => (await rpcCalls("tessaro_listar")) === 1, "the reload");
    view!.unmount();
    view = null;
    const topic = `tessaro:usuario:${owner.userId}`;
    await until(
      async () => !(await during(standin.channels())).some((channel) => channel.topic === topic),
      "the channel to be left",
    );
  });
});

describe("editing", () => {
  it("saves a note's text with Ctrl and Enter, and cannot save it blank", async () => {
    const { session, owner } = await signedIn();
    await seed(owner, "antes", "2024-01-01T10:00:00Z");
    mount(session);
    await loaded();
    click(buttonNamed(panel(), "Editar"));
    const box = labelled<HTMLTextAreaElement>(panel(), "Texto de la nota")!;
    expect(box.value).toBe("antes");
    await until(() => document.activeElement === box, "the focus in the editor");
    type(box, "  \n ");
    expect(buttonNamed(panel(), "Guardar")!.disabled).toBe(true);
    type(box, "después\ncon otra línea");
    press(box, "Enter");
    expect(labelled(panel(), "Texto de la nota")).not.toBeNull();
    press(box, "Enter", { ctrlKey: true });
    await until(() => labelled(panel(), "Texto de la nota") === null, "the editor to close");
    expect(itemTexts()).toEqual(["después\ncon otra línea"]);
    expect((await during(standin.rows("tessaro_items")))[0]).toMatchObject({ content: "después\ncon otra línea" });
  });

  it("keeps a link's editor open with its notice when the address is emptied; Escape closes it unsaved", async () => {
    const { session, owner } = await signedIn();
    await seed(owner, "Guía", "2024-01-01T10:00:00Z", { kind: "link", url: "https://ejemplo.org/guia" });
    mount(session);
    await loaded();
    vi.spyOn(console, "error").mockImplementation(() => {});
    doubleClick(panel().querySelector(".collection-item-link"));
    const address = labelled<HTMLInputElement>(panel(), "Dirección (https://…)")!;
    type(labelled(panel(), "Título"), "");
    type(address, "");
    press(address, "Enter");
    await until(
      () => text().includes("Esa dirección no es un enlace válido. Lo que escribiste sigue ahí."),
      "the notice",
    );
    expect(labelled(panel(), "Título")).not.toBeNull();
    press(address, "Escape");
    expect(labelled(panel(), "Título")).toBeNull();
    expect((await during(standin.rows("tessaro_items")))[0]).toMatchObject({
      content: "Guía",
      url: "https://ejemplo.org/guia",
    });
  });

  it("takes an item deleted on another device out of the list", async () => {
    const { session, owner } = await signedIn();
    await seed(owner, "se va", "2024-01-01T10:00:00Z");
    mount(session);
    await loaded();
    vi.spyOn(console, "error").mockImplementation(() => {});
    click(buttonNamed(panel(), "Editar"));
    await during(
      standin.fault({
        path: "/rest/v1/rpc/tessaro_editar",
        status: 400,
        body: { code: "P0002", message: "the item does not exist" },
        times: 1,
      }),
    );
    type(labelled(panel(), "Texto de la nota"), "mía");
    click(buttonNamed(panel(), "Guardar"));
    await until(() => text().includes("Este item ya no existe: lo borraron en otro lugar."), "the notice");
    expect(itemTexts()).toEqual([]);
    expect(text()).toContain("Todavía no hay nada en Mis notas");
  });
});

describe("deleting", () => {
  it("asks first and deletes the item everywhere", async () => {
    const { session, owner } = await signedIn();
    await seed(owner, "se borra", "2024-01-01T10:00:00Z");
    await seed(owner, "queda", "2024-02-01T10:00:00Z");
    mount(session);
    await loaded();
    const boxes = panel().querySelectorAll<HTMLInputElement>('[aria-label="Eliminar este item"]');
    click(boxes[1]);
    const dialog = question()!;
    expect(dialog.textContent).toContain("¿Eliminar esta nota?");
    expect(dialog.textContent).toContain("se borra");
    click(buttonNamed(dialog, "Sí, eliminar"));
    await until(() => question() === null, "the dialog to close");
    expect(itemTexts()).toEqual(["queda"]);
    expect((await during(standin.rows("tessaro_items"))).map((row) => row.content)).toEqual(["queda"]);
  });

  it("keeps the item and explains a failed delete", async () => {
    const { session, owner } = await signedIn();
    await seed(owner, "sigue", "2024-01-01T10:00:00Z");
    mount(session);
    await loaded();
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    await during(
      standin.fault({ path: "/rest/v1/rpc/tessaro_borrar", status: 500, body: { message: "caído" }, times: 1 }),
    );
    click(labelled(panel(), "Eliminar este item"));
    click(buttonNamed(question()!, "Sí, eliminar"));
    await until(() => text().includes("No se pudo eliminar. Sigue en Mis notas. Volvé a intentarlo."), "the notice");
    expect(question()).toBeNull();
    expect(itemTexts()).toEqual(["sigue"]);
    expect(errors).toHaveBeenCalledWith("Tessaro: no se pudo borrar:", expect.anything());
  });
});

describe("searching and links", () => {
  it("filters without accents or capitals while the count stays; the find shortcut selects the search", async () => {
    const { session, owner } = await signedIn();
    await seed(owner, "Reunión de Educación Física", "2024-01-01T10:00:00Z");
    await seed(owner, "otra cosa", "2024-02-01T10:00:00Z", { tags: ["Planificación"] });
    mount(session);
    await loaded();
    const search = labelled<HTMLInputElement>(panel(), "Buscar en Mis notas")!;
    type(search, "educacion fisica");
    expect(itemTexts()).toEqual(["Reunión de Educación Física"]);
    expect(text()).toContain("2 elementos");
    type(search, "planificacion");
    expect(itemTexts()).toEqual(["otra cosa"]);
    type(search, "nada");
    expect(text()).toContain("Sin resultados");

    addBox()!.focus();
    act(() => emitPageEvent(pageEvent.collectionSearch));
    expect(document.activeElement).toBe(search);
    expect([search.selectionStart, search.selectionEnd]).toEqual([0, 4]);
  });

  it("opens a web address with the system and explains when that fails", async () => {
    const { session, owner } = await signedIn();
    await seed(owner, "Guía", "2024-01-01T10:00:00Z", { kind: "link", url: "HTTPS://ejemplo.org/guia" });
    mount(session);
    await loaded();
    click(panel().querySelector(".collection-item-link"));
    expect(shell.calls.filter((call) => call.cmd === "plugin:opener|open_url")).toEqual([
      { cmd: "plugin:opener|open_url", args: { url: "HTTPS://ejemplo.org/guia" } },
    ]);

    shell.uninstall();
    vi.spyOn(console, "error").mockImplementation(() => {});
    shell = installFakeShell((cmd) => {
      if (cmd === "plugin:opener|open_url") throw "no handler";
      return null;
    });
    click(panel().querySelector(".collection-item-link"));
    await until(() => text().includes("No se pudo abrir el enlace en el navegador."), "the notice");
  });

  it("clears a notice 6 seconds after the last one", async () => {
    const { session, owner } = await signedIn();
    await seed(owner, "Guía", "2024-01-01T10:00:00Z", { kind: "link", url: "https://ejemplo.org" });
    // Timers run on their own (as real time passes) and the test moves them on by whole seconds.
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"], shouldAdvanceTime: true });
    shell.uninstall();
    vi.spyOn(console, "error").mockImplementation(() => {});
    shell = installFakeShell(() => Promise.reject("no handler"));
    mount(session);
    await loaded();
    const notice = () => panel().querySelector(".tessaro-panel-notice")?.textContent ?? null;
    click(panel().querySelector(".collection-item-link"));
    await until(() => notice() !== null, "the first notice");
    act(() => void vi.advanceTimersByTime(3_000));
    click(panel().querySelector(".collection-item-link"));
    await wait(20);
    act(() => void vi.advanceTimersByTime(5_800));
    expect(notice()).toBe("No se pudo abrir el enlace en el navegador.");
    act(() => void vi.advanceTimersByTime(300));
    expect(notice()).toBeNull();
  });
});
