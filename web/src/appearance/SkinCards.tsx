// The skins of the colours dialog as cards: a view button with a swatch, the name and the
// description, an edit button and, on the user's own skins, a delete button.
import { BinIcon, PersonIcon } from "./appearanceIcons";
import type { Skin } from "./skin";
import "./SkinCards.css";

interface SkinCardsProps {
  skins: readonly Skin[];
  chosen: string | null;
  onView(skin: Skin): void;
  onEdit(skin: Skin): void;
  onDelete(skin: Skin): void;
}

function Swatch({ skin }: { skin: Skin }) {
  const { colors } = skin;
  return (
    <span
      className="skin-swatch"
      style={{ background: colors.background, borderColor: colors.border }}
      aria-hidden="true"
    >
      {[colors.text, colors.accent, colors.heading1, colors.heading2, colors.heading3].map((colour, i) => (
        <span key={i} className="skin-swatch-dot" style={{ background: colour }} />
      ))}
    </span>
  );
}

export function SkinCards({ skins, chosen, onView, onEdit, onDelete }: SkinCardsProps) {
  return (
    <ul className="skin-cards" aria-label="Skins">
      {skins.map((skin) => {
        const isChosen = skin.name === chosen;
        return (
          <li key={`${skin.builtIn ? "b" : "u"}:${skin.name}`} className={`skin-card${isChosen ? " chosen" : ""}`}>
            <button
              type="button"
              className="skin-card-view"
              aria-pressed={isChosen}
              title={`Ver «${skin.name}»`}
              onClick={() => onView(skin)}
            >
              <Swatch skin={skin} />
              <span className="skin-card-text">
                <span className="skin-card-name">
                  {!skin.builtIn && <PersonIcon />}
                  {skin.name}
                </span>
                <span className="skin-card-description">{skin.builtIn ? skin.description : "Creado por vos"}</span>
              </span>
            </button>
            <button
              type="button"
              className="skin-card-edit"
              aria-label={`Editar ${skin.name}`}
              onClick={() => onEdit(skin)}
            >
              Editar
            </button>
            {!skin.builtIn && (
              <button
                type="button"
                className="skin-card-delete"
                aria-label={`Borrar ${skin.name}`}
                title="Borrar"
                onClick={() => onDelete(skin)}
              >
                <BinIcon />
              </button>
            )}
          </li>
        );
      })}
    </ul>
  );
}
