// The "Colores" section of the colours dialog: the four colour groups, one row per colour.
import { colorGroups, colorLabels, keysOfGroup, type ColorKey, type Palette } from "./colorKeys";
import { paletteSectionId } from "./stylesModalTexts";
import "./ColorRows.css";

interface ColorRowsProps {
  colors: Palette;
  onChange(key: ColorKey, colour: string): void;
}

export function ColorRows({ colors, onChange }: ColorRowsProps) {
  return (
    <section className="color-rows" aria-labelledby="color-rows-title">
      <h3 id="color-rows-title">Colores</h3>
      {colorGroups.map((group) => {
        const id = paletteSectionId(group);
        return (
          <section key={group} id={id} className="color-rows-group" aria-labelledby={`${id}-title`}>
            <h4 id={`${id}-title`}>{group}</h4>
            {keysOfGroup(group).map((key) => (
              <label key={key} className="color-row">
                <span className="color-row-label">{colorLabels[key]}</span>
                <span className="color-row-value">{colors[key]}</span>
                <input
                  type="color"
                  aria-label={`Color de ${colorLabels[key].toLocaleLowerCase()}`}
                  value={colors[key]}
                  onChange={(event) => onChange(key, event.target.value.toLowerCase())}
                />
              </label>
            ))}
          </section>
        );
      })}
    </section>
  );
}
