// The items of the editor's two menus: the radial menu of Shift and a right-click, and the two
// rows of the quick action menu of a plain right-click. The menus draw them and close before
// they call the chosen one.
import type { ActionMenuItem, RadialMenuItem } from "../editor/menus";
import { emitPageEvent, pageEvent } from "../events/pageEvents";
import type { ShowToast } from "./frameToast";

/** What the menus' items do beyond raising page events. */
export interface MenuActions {
  sendToBoard(): void;
  copyNote(): void;
  openDictation(): void;
  openMicrophonePicker(): void;
  newNote(): void;
  saveAs(): void;
  duplicate(): void;
  showToast: ShowToast;
}

/** The items of one menu: the radial menu's, and the quick menu's rows above and below. */
export interface FrameMenuItems {
  radial: RadialMenuItem[];
  top: ActionMenuItem[];
  bottom: ActionMenuItem[];
}

type ItemRow = [key: string, label: string, icon: string, description: string, onClick: () => void];

const item = ([key, label, icon, description, onClick]: ItemRow): ActionMenuItem => ({
  key,
  label,
  icon,
  description,
  onClick,
});

type PlaceholderRow = [key: string, label: string, icon: string, description: string, announcement: string];

/** An item that only announces a feature still to come: it shows its toast, and sends nothing. */
const placeholder = (
  [key, label, icon, description, announcement]: PlaceholderRow,
  showToast: ShowToast,
): ActionMenuItem => ({
  key,
  label,
  icon,
  description,
  placeholder: true,
  onClick: () => showToast(announcement),
});

/** Every item of the two menus, in their order. */
export function frameMenuItems(actions: MenuActions): FrameMenuItems {
  return {
    radial: [
      { key: "board", label: "Enviar al tablero", onClick: actions.sendToBoard },
      { key: "copy", label: "Copiar todo", onClick: actions.copyNote },
      { key: "dictate", label: "Dictar", onClick: actions.openDictation },
      { key: "mic", label: "Elegir micrófono", onClick: actions.openMicrophonePicker },
    ],
    top: (
      [
        [
          "check",
          "Nuevo check",
          "check",
          "Inserta una casilla en la posición actual.",
          () => emitPageEvent(pageEvent.insertCheckbox),
        ],
        [
          "pill",
          "Nueva píldora",
          "pill",
          "Inserta una píldora plegable en la posición actual.",
          () => emitPageEvent(pageEvent.insertPill),
        ],
        [
          "font",
          "Cambiar fuente",
          "font",
          "Abre las fuentes y el tamaño del texto.",
          () => emitPageEvent(pageEvent.openAppearance, "font"),
        ],
        [
          "theme",
          "Cambiar claro u oscuro",
          "theme",
          "Abre el control para aclarar u oscurecer todo el editor.",
          () => emitPageEvent(pageEvent.openAppearance, "style"),
        ],
        [
          "palette",
          "Cambiar colores",
          "palette",
          "Abre la paleta completa de colores del editor.",
          () => emitPageEvent(pageEvent.openAppearance, "palette"),
        ],
      ] satisfies ItemRow[]
    ).map(item),
    bottom: [
      ...(
        [
          ["new", "Nuevo", "new", "Abre una nota nueva, que se guarda sola en la carpeta de notas.", actions.newNote],
          ["save-as", "Guardar como", "saveAs", "Guarda esta nota con otro nombre o en otro lugar.", actions.saveAs],
          [
            "duplicate",
            "Duplicar",
            "duplicate",
            "Crea una nota nueva con una copia del contenido actual.",
            actions.duplicate,
          ],
          ["board", "Enviar a Tablero", "board", "Envía esta nota al módulo Tableros de Corvela.", actions.sendToBoard],
        ] satisfies ItemRow[]
      ).map(item),
      placeholder(
        [
          "email",
          "Enviar por email",
          "email",
          "Permitirá adjuntar esta nota a un correo. Conexión pendiente.",
          "Enviar por email estará disponible próximamente.",
        ],
        actions.showToast,
      ),
      placeholder(
        [
          "whatsapp",
          "Enviar por WhatsApp",
          "whatsapp",
          "Permitirá enviar esta nota como archivo adjunto. Conexión pendiente.",
          "Enviar por WhatsApp estará disponible próximamente.",
        ],
        actions.showToast,
      ),
    ],
  };
}
