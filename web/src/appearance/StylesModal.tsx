// The colours dialog: skins, type settings and every colour with a live preview. Made afresh on
// each opening, so edits that were not applied are gone once it closes.
import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import type { AppearanceSettings } from "./appearanceSettings";
import { builtInSkins } from "./builtInSkins";
import { ColorRows } from "./ColorRows";
import type { Skin } from "./skin";
import { SkinCards } from "./SkinCards";
import { SkinNamingDialog } from "./SkinNamingDialog";
import { SkinPreview } from "./SkinPreview";
import { applySkin, chosenSkinAtOpen, deleteSkin, saveSkinAs } from "./skinRules";
import { deleteQuestion, namingExplanation, proposedSkinName, statusLine } from "./stylesModalTexts";
import { TypeSettings } from "./TypeSettings";
import { loadUserSkins } from "./userSkins";
import { stylesOverlayClass } from "./appearancePanel";
import { useBackdropBlur } from "../widgets/backdropBlur";
import "./StylesModal.css";

interface StylesModalProps {
  /** The settings in force when the dialog opens. */
  settings: AppearanceSettings;
  defaults: Readonly<AppearanceSettings>;
  fonts: readonly string[];
  /** Puts the settings in force and saves them; closes the dialog when `close`. */
  onApply(settings: AppearanceSettings, close: boolean): void;
  onClose(): void;
}

interface Naming {
  value: string;
  error: string;
}

// The page's confirmation box: a boolean in a browser, a promise of one inside the desktop shell.
async function askConfirmation(question: string): Promise<boolean> {
  return (await (window.confirm(question) as boolean | Promise<boolean>)) === true;
}

export function StylesModal({ settings, defaults, fonts, onApply, onClose }: StylesModalProps) {
  const [userSkins, setUserSkins] = useState<Skin[]>(loadUserSkins);
  const [edited, setEdited] = useState<AppearanceSettings>(() => ({
    ...settings,
    headingScales: [...settings.headingScales],
    colors: { ...settings.colors },
  }));
  const [chosen, setChosen] = useState<string | null>(() => chosenSkinAtOpen(settings, userSkins));
  const [editingBase, setEditingBase] = useState<string | null>(null);
  const [dirty, setDirty] = useState(false);
  const [status, setStatus] = useState("");
  const [naming, setNaming] = useState<Naming | null>(null);
  const dialog = useRef<HTMLDivElement>(null);
  const typeSection = useRef<HTMLElement>(null);
  useBackdropBlur();

  // The focus moves in on opening and goes back where it was on closing.
  useEffect(() => {
    const before = document.activeElement;
    dialog.current?.focus();
    return () => {
      if (before instanceof HTMLElement && before.isConnected) before.focus();
    };
  }, []);

  // Escape is caught before any other handler: it closes the naming dialog first.
  const namingOpen = naming !== null;
  useEffect(() => {
    const key = (event: KeyboardEvent): void => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      event.stopImmediatePropagation();
      if (namingOpen) setNaming(null);
      else onClose();
    };
    window.addEventListener("keydown", key, true);
    return () => window.removeEventListener("keydown", key, true);
  }, [namingOpen, onClose]);

  const view = (skin: Skin): void => {
    const withEditedType = {
      ...settings,
      font: edited.font,
      fontSize: edited.fontSize,
      lineHeight: edited.lineHeight,
      headingScales: edited.headingScales,
    };
    setEdited(applySkin(withEditedType, skin));
    setChosen(skin.name);
    setDirty(false);
    setEditingBase(null);
    setStatus(`Viendo: ${skin.name}`);
  };

  const edit = (skin: Skin): void => {
    view(skin);
    setEditingBase(skin.name);
    setStatus(`Editando: ${skin.name}. Al guardar te pedimos un nombre nuevo.`);
    requestAnimationFrame(() => {
      const section = typeSection.current;
      section?.scrollIntoView?.({ behavior: "smooth", block: "start" });
      section?.querySelector<HTMLElement>("select, input")?.focus({ preventScroll: true });
    });
  };

  const change = (changes: Partial<AppearanceSettings>): void => {
    setEdited((current) => ({ ...current, ...changes }));
    if (!dirty) {
      setDirty(true);
      if (editingBase === null) setEditingBase(chosen);
    }
    setStatus("");
  };

  const startNaming = (): void => {
    setNaming({ value: proposedSkinName(editingBase ?? chosen), error: "" });
  };

  const saveNamed = (): void => {
    if (naming === null) return;
    const result = saveSkinAs(naming.value, edited, editingBase, userSkins);
    if ("error" in result) {
      setNaming({ ...naming, error: result.error });
      return;
    }
    const saved = { ...edited, skin: result.name };
    setUserSkins(result.skins);
    setNaming(null);
    setChosen(result.name);
    setEditingBase(null);
    setDirty(false);
    setEdited(saved);
    onApply(saved, false);
    setStatus(`Guardado y aplicado: ${result.name}`);
  };

  const remove = async (skin: Skin): Promise<void> => {
    if (!(await askConfirmation(deleteQuestion(skin.name)))) return;
    const result = deleteSkin(skin, userSkins);
    if (result === null) return;
    if ("error" in result) {
      setStatus(result.error);
      return;
    }
    setUserSkins(result.skins);
    if (chosen === skin.name) setChosen(null);
    setStatus(`Borrado: ${skin.name}`);
  };

  const apply = (): void => onApply({ ...edited, skin: dirty ? null : chosen }, true);

  return createPortal(
    <div
      className={stylesOverlayClass}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        className="styles-modal"
        role="dialog"
        aria-modal="true"
        aria-labelledby="styles-modal-title"
        tabIndex={-1}
        ref={dialog}
      >
        <header className="styles-modal-header">
          <div>
            <h2 id="styles-modal-title">Estilos y colores</h2>
            <p>Elegí un skin o cambiá colores, fuente y tamaños. La vista previa muestra cómo queda.</p>
          </div>
          <button type="button" className="styles-modal-close" aria-label="Cerrar" onClick={onClose}>
            ×
          </button>
        </header>
        <div className="styles-modal-panes">
          <div className="styles-modal-preview" aria-label="Vista previa" role="region">
            <SkinPreview settings={edited} />
          </div>
          <div className="styles-modal-controls">
            <section className="styles-modal-skins" aria-labelledby="styles-modal-skins-title">
              <h3 id="styles-modal-skins-title">Skins</h3>
              <SkinCards
                skins={[...builtInSkins, ...userSkins]}
                chosen={chosen}
                onView={view}
                onEdit={edit}
                onDelete={(skin) => void remove(skin)}
              />
            </section>
            <TypeSettings ref={typeSection} edited={edited} defaults={defaults} fonts={fonts} onChange={change} />
            <ColorRows
              colors={edited.colors}
              onChange={(key, colour) => change({ colors: { ...edited.colors, [key]: colour } })}
            />
          </div>
        </div>
        <footer className="styles-modal-footer">
          <span className="styles-modal-status" aria-live="polite">
            {statusLine({ status, dirty, editingBase, chosen })}
          </span>
          <button type="button" onClick={onClose}>
            Cancelar
          </button>
          <button type="button" onClick={startNaming}>
            Guardar como skin…
          </button>
          <button type="button" className="primary" onClick={apply}>
            Aplicar
          </button>
        </footer>
        {naming !== null && (
          <SkinNamingDialog
            explanation={namingExplanation(editingBase, userSkins)}
            value={naming.value}
            error={naming.error}
            onValue={(value) => setNaming({ value, error: "" })}
            onSave={saveNamed}
            onCancel={() => setNaming(null)}
          />
        )}
      </div>
    </div>,
    document.body,
  );
}
