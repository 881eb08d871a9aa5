// The texts of the colours dialog that depend on its state.
import { isBuiltInSkinName } from "./builtInSkins";
import type { ColorGroup } from "./colorKeys";
import type { Skin } from "./skin";

interface StatusState {
  status: string;
  dirty: boolean;
  editingBase: string | null;
  chosen: string | null;
}

/** The footer's status line. */
export function statusLine({ status, dirty, editingBase, chosen }: StatusState): string {
  if (status !== "") return status;
  if (dirty) return editingBase === null ? "Cambios sin guardar" : `Cambios sin guardar sobre «${editingBase}»`;
  return chosen === null ? "Personalizado" : `Skin: ${chosen}`;
}

function isUserSkin(name: string, userSkins: readonly Skin[]): boolean {
  return userSkins.some((skin) => skin.name === name);
}

/** The name the naming dialog proposes for a skin saved from `base`. */
export function proposedSkinName(base: string | null): string {
  if (base === null) return "Mi skin";
  if (isBuiltInSkinName(base)) return `${base} (mío)`;
  return base;
}

/** The naming dialog's explanation, by the skin the edit started from. */
export function namingExplanation(editingBase: string | null, userSkins: readonly Skin[]): string {
  if (editingBase !== null && isBuiltInSkinName(editingBase))
    return `Tu versión de «${editingBase}» se guarda con otro nombre; el original queda igual.`;
  if (editingBase !== null && isUserSkin(editingBase, userSkins))
    return "Poné un nombre nuevo para guardarlo aparte, o dejá el mismo para reemplazarlo.";
  return "Poné un nombre para encontrarlo en la lista.";
}

/** The element id of a colour group's section: "palette-checks-y-píldoras". */
export function paletteSectionId(group: ColorGroup): string {
  return `palette-${group.toLocaleLowerCase().replace(/ /g, "-")}`;
}

/** The question asked before a skin of the user's is deleted. */
export function deleteQuestion(name: string): string {
  return `¿Borrar el skin «${name}»? Los demás quedan igual.`;
}
