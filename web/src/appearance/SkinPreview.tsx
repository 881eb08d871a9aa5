// A still picture of an editor window in the edited appearance. The variables are set on the
// picture only, never on the page.
import type { CSSProperties, ReactNode } from "react";
import type { AppearanceSettings } from "./appearanceSettings";
import { appearanceCssVariables } from "./pageVariables";
import "./SkinPreview.css";

function Heading({ level, scales, children }: { level: number; scales: readonly number[]; children: ReactNode }) {
  const scale = (scales[level - 1] ?? 100) / 100;
  // Levels 2 to 5 stand 2, 4, 6 and 8 characters in, counted in the base font's characters.
  const style: CSSProperties = { fontSize: `${scale}em`, paddingLeft: `${(2 * (level - 1)) / scale}ch` };
  return (
    <div className={`skin-preview-line skin-preview-heading-${level}`} style={style}>
      {children}
    </div>
  );
}

function Check({ checked }: { checked: boolean }) {
  return <span className={`skin-preview-check${checked ? " checked" : ""}`} />;
}

export function SkinPreview({ settings }: { settings: AppearanceSettings }) {
  const variables = appearanceCssVariables(settings) as CSSProperties;
  const scales = settings.headingScales;
  return (
    <div className="skin-preview" role="img" aria-label="Vista previa de Corvela Tessaro" style={variables}>
      <div className="skin-preview-titlebar">
        <span className="skin-preview-light red" />
        <span className="skin-preview-light amber" />
        <span className="skin-preview-light green" />
        <span className="skin-preview-title">Corvela Tessaro</span>
      </div>
      <div className="skin-preview-tabs">
        <span className="skin-preview-tab active">Plan.md</span>
        <span className="skin-preview-tab">
          Ideas.md <span className="skin-preview-unsaved">•</span>
        </span>
      </div>
      <div className="skin-preview-body">
        <div className="skin-preview-sidebar">
          <div className="skin-preview-sidebar-head">Corvela-Tessaro</div>
          <div className="skin-preview-entry">▾ Proyectos</div>
          <div className="skin-preview-entry note open">Plan</div>
          <div className="skin-preview-entry note">Ideas</div>
          <div className="skin-preview-entry">▸ Archivo</div>
        </div>
        <div className="skin-preview-editor">
          <Heading level={1} scales={scales}>
            Plan de la semana
          </Heading>
          <div className="skin-preview-line">
            Texto normal con <code>código</code> y <span className="skin-preview-link">un enlace</span>.
          </div>
          <div className="skin-preview-line muted">Texto secundario y notas al margen.</div>
          <Heading level={2} scales={scales}>
            Objetivos
          </Heading>
          <div className="skin-preview-line">
            <Check checked /> Enviar la propuesta
          </div>
          <div className="skin-preview-line">
            <Check checked={false} /> Llamar a la directora por la salida
          </div>
          <Heading level={3} scales={scales}>
            Detalles
          </Heading>
          <div className="skin-preview-line active">
            - Revisar el <span className="skin-preview-selection">presupuesto</span> con el equipo
          </div>
          <div className="skin-preview-pill">
            <div className="skin-preview-pill-header">
              <Check checked={false} /> Píldora abierta
            </div>
            <div className="skin-preview-pill-body">Lo que va adentro de la píldora</div>
          </div>
          <div className="skin-preview-pill collapsed">
            <div className="skin-preview-pill-header">
              <span className="skin-preview-pill-mark">&gt;&gt;&gt;</span>
              <Check checked={false} /> Píldora plegada
            </div>
          </div>
          <div className="skin-preview-pill complete">
            <div className="skin-preview-pill-header">
              <Check checked /> Píldora terminada
            </div>
          </div>
          <Heading level={4} scales={scales}>
            Notas
          </Heading>
          <Heading level={5} scales={scales}>
            Pie de página
          </Heading>
        </div>
      </div>
      <div className="skin-preview-menu">
        <span className="skin-preview-menu-round">✓</span>
        <span className="skin-preview-menu-round">Aa</span>
        <span className="skin-preview-menu-round">◐</span>
        <span className="skin-preview-menu-bar">Copiar · Cortar · Pegar</span>
      </div>
    </div>
  );
}
