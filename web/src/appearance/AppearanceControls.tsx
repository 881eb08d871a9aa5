// The appearance's place in the top bar: the font and theme popovers and the colours dialog. It
// holds the appearance settings while the page runs, writes them into the page before every paint
// (previews included), hands the accent to the native side after the paint and saves every change.
import { useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { onPageEvent, pageEvent, type AppearancePanel } from "../events/pageEvents";
import { HalfCircleIcon, PaletteIcon } from "./appearanceIcons";
import { isAppearancePanel, stylesOverlayClass } from "./appearancePanel";
import { defaultAppearance, loadAppearance, saveAppearance, type AppearanceSettings } from "./appearanceSettings";
import { cursorNoticeEnabled, setCursorNotice } from "./cursorNotice";
import { availableFonts } from "./editorFonts";
// The stylesheets of views whose code loads later are the page's own, in their place in the cascade.
import "./FontPopover.css";
import { sendNativeAccent } from "./nativeAccent";
import { applyAppearance } from "./pageVariables";
import "./ColorRows.css";
import "./SkinCards.css";
import "./SkinNamingDialog.css";
import "./SkinPreview.css";
import "./TypeSettings.css";
import "./StylesModal.css";
import "./ThemePopover.css";
import { clampTone, skinOfTone } from "./toneScale";
import { tonePalette } from "./tonePalette";
import { lazyView } from "../widgets/lazyView";
import "./AppearanceControls.css";

// The popovers and the colours dialog load their code the first time they open.
const FontPopover = lazyView(() => import("./FontPopover").then((code) => code.FontPopover));
const ThemePopover = lazyView(() => import("./ThemePopover").then((code) => code.ThemePopover));
const StylesModal = lazyView(() => import("./StylesModal").then((code) => code.StylesModal));

/** Loads the popovers' and the dialog's code ahead of their first opening. */
export async function loadAppearancePanels(): Promise<void> {
  await Promise.all([FontPopover.load(), ThemePopover.load(), StylesModal.load()]);
}

/** Properties of `AppearanceControls`. */
export interface AppearanceControlsProps {
  /** Whether the page runs inside the desktop shell, whose panels take the accent. */
  inShell: boolean;
}

/** The three buttons of the appearance, with their popovers and the colours dialog. */
export function AppearanceControls({ inShell }: AppearanceControlsProps) {
  const [settings, setSettings] = useState<AppearanceSettings>(loadAppearance);
  const [previewFont, setPreviewFont] = useState<string | null>(null);
  const [previewTone, setPreviewTone] = useState<number | null>(null);
  const [open, setOpen] = useState<AppearancePanel | null>(null);
  const [cursorNotice, setCursorNoticeShown] = useState(cursorNoticeEnabled);
  const controls = useRef<HTMLDivElement>(null);

  // Telling which fonts are installed measures text in each of them: only the panels that list
  // the fonts pay for it, when they open, not the page's start.
  const listsFonts = open === "font" || open === "palette";
  const fonts = useMemo(() => (listsFonts ? availableFonts(settings.font) : []), [listsFonts, settings.font]);
  const previewPalette = useMemo(() => (previewTone === null ? null : tonePalette(previewTone)), [previewTone]);
  const fontInForce = previewFont ?? settings.font;
  const toneInForce = previewTone ?? settings.tone;
  const colorsInForce = previewPalette ?? settings.colors;

  useLayoutEffect(() => applyAppearance(settings, fontInForce, colorsInForce), [settings, fontInForce, colorsInForce]);
  useEffect(() => {
    if (inShell) void sendNativeAccent(colorsInForce.accent);
  }, [inShell, colorsInForce.accent]);

  const clearPreviews = (): void => {
    setPreviewFont(null);
    setPreviewTone(null);
  };

  const commit = (next: AppearanceSettings, close = true): void => {
    setSettings(next);
    clearPreviews();
    if (close) setOpen(null);
    saveAppearance(next);
  };

  const toggle = (which: AppearancePanel): void => {
    setOpen((current) => (current === which ? null : which));
    clearPreviews();
  };

  const setTone = (tone: number): void => {
    const step = clampTone(tone);
    commit({ ...settings, tone: step, colors: tonePalette(step), skin: skinOfTone(step) }, false);
  };

  // The frame's quick menu opens a popover or the dialog by name.
  useEffect(
    () =>
      onPageEvent(pageEvent.openAppearance, (event) => {
        // Anything on the page can raise a window event: only a panel's name opens it.
        const detail: unknown = event.detail;
        if (!isAppearancePanel(detail)) return;
        setOpen(detail);
        clearPreviews();
      }),
    [],
  );

  // A press outside, or Escape, closes a popover; the colours dialog closes only by its own means.
  const popoverOpen = open === "font" || open === "style";
  useEffect(() => {
    if (!popoverOpen) return;
    const close = (): void => {
      clearPreviews();
      setOpen(null);
    };
    const pressed = (event: MouseEvent): void => {
      const target = event.target;
      if (!(target instanceof Element)) return close();
      if (controls.current?.contains(target) || target.closest(`.${stylesOverlayClass}`)) return;
      close();
    };
    const key = (event: KeyboardEvent): void => {
      if (event.key === "Escape") close();
    };
    document.addEventListener("mousedown", pressed);
    document.addEventListener("keydown", key);
    return () => {
      document.removeEventListener("mousedown", pressed);
      document.removeEventListener("keydown", key);
    };
  }, [popoverOpen]);

  const button = (which: AppearancePanel, label: string, title: string, content: ReactNode) => (
    <button
      type="button"
      className={`appearance-button${open === which ? " active" : ""}`}
      aria-label={label}
      title={title}
      aria-haspopup="dialog"
      aria-expanded={open === which}
      onClick={() => toggle(which)}
    >
      {content}
    </button>
  );

  return (
    <div className="appearance-controls" ref={controls}>
      {button("font", "Fuente", "Fuente", <span className="appearance-button-text">Aa</span>)}
      {button("style", "Estilo", "Claro u oscuro", <HalfCircleIcon />)}
      {button("palette", "Colores", "Estilos y colores", <PaletteIcon />)}
      {open === "font" && (
        <FontPopover
          fonts={fonts}
          fontInForce={fontInForce}
          fontSize={settings.fontSize}
          whiteOnHover={settings.whiteOnHover}
          cursorNotice={cursorNotice}
          onPreview={setPreviewFont}
          onChoose={(font) => commit({ ...settings, font, skin: null })}
          onFontSize={(fontSize) => commit({ ...settings, fontSize, skin: null }, false)}
          onWhiteOnHover={(whiteOnHover) => commit({ ...settings, whiteOnHover }, false)}
          onCursorNotice={(on) => {
            setCursorNotice(on);
            setCursorNoticeShown(on);
          }}
        />
      )}
      {open === "style" && (
        <ThemePopover
          tone={settings.tone}
          toneInForce={toneInForce}
          onPreview={setPreviewTone}
          onTone={setTone}
          onAllSkins={() => toggle("palette")}
        />
      )}
      {open === "palette" && (
        <StylesModal
          settings={settings}
          defaults={defaultAppearance}
          fonts={fonts}
          onApply={commit}
          onClose={() => setOpen(null)}
        />
      )}
    </div>
  );
}
