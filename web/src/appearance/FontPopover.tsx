// The font popover: the offered fonts, each previewed while pointed at or focused, the text size,
// the hover highlight and the cursor-return ring.
import { fontSizeBounds } from "./appearanceSettings";
import { fontStack } from "./editorFonts";
import "./FontPopover.css";

interface FontPopoverProps {
  fonts: readonly string[];
  /** The previewed font, else the saved one. */
  fontInForce: string;
  fontSize: number;
  whiteOnHover: boolean;
  cursorNotice: boolean;
  onPreview(font: string | null): void;
  onChoose(font: string): void;
  onFontSize(size: number): void;
  onWhiteOnHover(on: boolean): void;
  onCursorNotice(on: boolean): void;
}

export function FontPopover(props: FontPopoverProps) {
  const { fontSize } = props;
  return (
    <div className="font-popover" role="dialog" aria-label="Elegir fuente" onMouseLeave={() => props.onPreview(null)}>
      <div className="font-popover-title">Fuente del editor</div>
      <div className="font-popover-list">
        {props.fonts.map((font) => (
          <button
            key={font}
            type="button"
            className={`font-popover-font${font === props.fontInForce ? " current" : ""}`}
            style={{ fontFamily: fontStack(font) }}
            onMouseEnter={() => props.onPreview(font)}
            onFocus={() => props.onPreview(font)}
            onMouseLeave={() => props.onPreview(null)}
            onBlur={() => props.onPreview(null)}
            onClick={() => props.onChoose(font)}
          >
            <span>{font}</span>
            {font === props.fontInForce && <span className="font-popover-check">✓</span>}
          </button>
        ))}
      </div>
      <div className="font-popover-size" role="group" aria-label="Tamaño de letra">
        <span className="font-popover-size-label">Tamaño</span>
        <button
          type="button"
          aria-label="Disminuir tamaño de letra"
          disabled={fontSize <= fontSizeBounds.min}
          onClick={() => props.onFontSize(fontSize - 1)}
        >
          −
        </button>
        <span className="font-popover-size-value" aria-live="polite">
          {fontSize}
        </span>
        <button
          type="button"
          aria-label="Aumentar tamaño de letra"
          disabled={fontSize >= fontSizeBounds.max}
          onClick={() => props.onFontSize(fontSize + 1)}
        >
          +
        </button>
      </div>
      <label className="font-popover-option">
        <input
          type="checkbox"
          checked={props.whiteOnHover}
          onChange={(event) => props.onWhiteOnHover(event.target.checked)}
        />
        Resaltar texto al pasar el mouse
      </label>
      <label className="font-popover-option">
        <input
          type="checkbox"
          checked={props.cursorNotice}
          onChange={(event) => props.onCursorNotice(event.target.checked)}
        />
        Mostrar dónde quedó el cursor al volver a la app
      </label>
    </div>
  );
}
