// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { pageEvent } from "../events/pageEvents";
import { frameMenuItems, type FrameMenuItems, type MenuActions } from "./frameMenus";

let done: string[];
let items: FrameMenuItems;
const raisedEvents = [pageEvent.insertCheckbox, pageEvent.insertPill, pageEvent.openAppearance];
const record = (event: Event): void => {
  const detail = (event as CustomEvent).detail;
  done.push(detail === null ? event.type : `${event.type}:${detail}`);
};

beforeEach(() => {
  done = [];
  const action = (name: string) => () => void done.push(name);
  const actions: MenuActions = {
    sendToBoard: action("sendToBoard"),
    copyNote: action("copyNote"),
    openDictation: action("openDictation"),
    openMicrophonePicker: action("openMicrophonePicker"),
    newNote: action("newNote"),
    saveAs: action("saveAs"),
    duplicate: action("duplicate"),
    showToast: (message, kind) => void done.push(`toast:${message}:${kind ?? "ok"}`),
  };
  items = frameMenuItems(actions);
  for (const name of raisedEvents) window.addEventListener(name, record);
});

afterEach(() => {
  for (const name of raisedEvents) window.removeEventListener(name, record);
});

/** Each item of a list as "key label → what its click did". */
function clicked(list: ReadonlyArray<{ key: string; label: string; onClick(): void }>): string[] {
  return list.map((item) => {
    done = [];
    item.onClick();
    return `${item.key} ${item.label} → ${done.join(", ")}`;
  });
}

describe("the menus' items", () => {
  it("the radial menu: the board, the copy and the two dictation views", () => {
    expect(clicked(items.radial)).toEqual([
      "board Enviar al tablero → sendToBoard",
      "copy Copiar todo → copyNote",
      "dictate Dictar → openDictation",
      "mic Elegir micrófono → openMicrophonePicker",
    ]);
  });

  it("the quick menu's top row inserts into the note and opens the appearance controls", () => {
    expect(clicked(items.top)).toEqual([
      "check Nuevo check → editor-insert-checkbox",
      "pill Nueva píldora → editor-insert-pill",
      "font Cambiar fuente → editor-open-appearance:font",
      "theme Cambiar claro u oscuro → editor-open-appearance:style",
      "palette Cambiar colores → editor-open-appearance:palette",
    ]);
  });

  it("the quick menu's bottom row acts on the note; the last two only announce themselves", () => {
    expect(clicked(items.bottom)).toEqual([
      "new Nuevo → newNote",
      "save-as Guardar como → saveAs",
      "duplicate Duplicar → duplicate",
      "board Enviar a Tablero → sendToBoard",
      "email Enviar por email → toast:Enviar por email estará disponible próximamente.:ok",
      "whatsapp Enviar por WhatsApp → toast:Enviar por WhatsApp estará disponible próximamente.:ok",
    ]);
    expect(items.bottom.filter((item) => item.placeholder).map((item) => item.key)).toEqual(["email", "whatsapp"]);
    expect(items.top.some((item) => item.placeholder)).toBe(false);
  });

  it("the quick menu's items carry their icons and help texts", () => {
    expect([...items.top, ...items.bottom].map((item) => [item.key, item.icon, item.description])).toEqual([
      ["check", "check", "Inserta una casilla en la posición actual."],
      ["pill", "pill", "Inserta una píldora plegable en la posición actual."],
      ["font", "font", "Abre las fuentes y el tamaño del texto."],
      ["theme", "theme", "Abre el control para aclarar u oscurecer todo el editor."],
      ["palette", "palette", "Abre la paleta completa de colores del editor."],
      ["new", "new", "Abre una nota nueva, que se guarda sola en la carpeta de notas."],
      ["save-as", "saveAs", "Guarda esta nota con otro nombre o en otro lugar."],
      ["duplicate", "duplicate", "Crea una nota nueva con una copia del contenido actual."],
      ["board", "board", "Envía esta nota al módulo Tableros de Corvela."],
      ["email", "email", "Permitirá adjuntar esta nota a un correo. Conexión pendiente."],
      ["whatsapp", "whatsapp", "Permitirá enviar esta nota como archivo adjunto. Conexión pendiente."],
    ]);
  });
});
