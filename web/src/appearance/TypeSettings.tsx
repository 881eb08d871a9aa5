// The "Fuente y tamaños" section of the colours dialog: font, text size, line height and the five
// heading sizes, with a way back to the defaults.
import { forwardRef } from "react";
import { fontSizeBounds, headingScaleBounds, lineHeightBounds, type AppearanceSettings } from "./appearanceSettings";
import "./TypeSettings.css";

type TypeFields = Pick<AppearanceSettings, "font" | "fontSize" | "lineHeight" | "headingScales">;

interface TypeSettingsProps {
  edited: TypeFields;
  defaults: TypeFields;
  fonts: readonly string[];
  onChange(changes: Partial<TypeFields>): void;
}

const hashes = ["#", "##", "###", "####", "#####"];

export const TypeSettings = forwardRef<HTMLElement, TypeSettingsProps>(function TypeSettings(props, ref) {
  const { edited, onChange } = props;
  // A font in force that the list lacks (a skin's own) is still shown as chosen.
  const fonts = props.fonts.includes(edited.font) ? props.fonts : [edited.font, ...props.fonts];
  return (
    <section className="type-settings" aria-labelledby="type-settings-title" ref={ref}>
      <h3 id="type-settings-title">Fuente y tamaños</h3>
      <label className="type-settings-row">
        <span>Fuente</span>
        <select
          aria-label="Fuente del editor"
          value={edited.font}
          onChange={(event) => onChange({ font: event.target.value })}
        >
          {fonts.map((font) => (
            <option key={font} value={font}>
              {font}
            </option>
          ))}
        </select>
      </label>
      <label className="type-settings-row">
        <span>Tamaño del texto</span>
        <output>{edited.fontSize} px</output>
        <input
          type="range"
          aria-label="Tamaño del texto"
          min={fontSizeBounds.min}
          max={fontSizeBounds.max}
          step={fontSizeBounds.step}
          value={edited.fontSize}
          onChange={(event) => onChange({ fontSize: Number(event.target.value) })}
        />
      </label>
      <label className="type-settings-row">
        <span>Interlineado</span>
        <output>{edited.lineHeight.toFixed(2)}</output>
        <input
          type="range"
          aria-label="Interlineado"
          min={lineHeightBounds.min}
          max={lineHeightBounds.max}
          step={lineHeightBounds.step}
          value={edited.lineHeight}
          onChange={(event) => onChange({ lineHeight: Math.round(Number(event.target.value) * 100) / 100 })}
        />
      </label>
      <fieldset className="type-settings-headings">
        <legend>Tamaño de los títulos</legend>
        {hashes.map((hash, i) => (
          <label key={hash} className="type-settings-row">
            <span>Título {hash}</span>
            <output>{edited.headingScales[i]} %</output>
            <input
              type="range"
              aria-label={`Tamaño del título ${hash}`}
              min={headingScaleBounds.min}
              max={headingScaleBounds.max}
              step={headingScaleBounds.step}
              value={edited.headingScales[i]}
              onChange={(event) =>
                onChange({
                  headingScales: edited.headingScales.map((scale, j) => (j === i ? Number(event.target.value) : scale)),
                })
              }
            />
          </label>
        ))}
      </fieldset>
      <button
        type="button"
        className="type-settings-reset"
        onClick={() =>
          onChange({
            font: props.defaults.font,
            fontSize: props.defaults.fontSize,
            lineHeight: props.defaults.lineHeight,
            headingScales: [...props.defaults.headingScales],
          })
        }
      >
        Volver a la fuente y tamaños de siempre
      </button>
    </section>
  );
});
