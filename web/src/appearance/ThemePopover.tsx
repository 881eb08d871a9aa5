// The theme popover: the tone scale from very dark to very light, previewed under the pointer,
// and the way into the colours dialog.
import type { KeyboardEvent, MouseEvent } from "react";
import { thumbBorder, toneAfterKey, toneAtPointer, toneReadout, toneValueText } from "./toneScale";
import { tonePalette } from "./tonePalette";
import "./ThemePopover.css";

interface ThemePopoverProps {
  /** The saved tone: the keys step from it. */
  tone: number;
  /** The previewed tone, else the saved one. */
  toneInForce: number;
  onPreview(tone: number | null): void;
  onTone(tone: number): void;
  onAllSkins(): void;
}

function pointerTone(event: MouseEvent<HTMLElement>): number {
  const box = event.currentTarget.getBoundingClientRect();
  return toneAtPointer(event.clientX, box.left, box.width);
}

export function ThemePopover(props: ThemePopoverProps) {
  const tone = props.toneInForce;
  const keyDown = (event: KeyboardEvent<HTMLElement>): void => {
    const next = toneAfterKey(event.key, props.tone);
    if (next === null) return;
    event.preventDefault();
    props.onTone(next);
  };
  return (
    <div className="theme-popover" role="dialog" aria-label="Elegir tema" onMouseLeave={() => props.onPreview(null)}>
      <div className="theme-popover-head">
        <span>Tema</span>
        <span className="theme-popover-readout">{toneReadout(tone)}</span>
      </div>
      <div
        className="theme-popover-scale"
        role="slider"
        tabIndex={0}
        aria-label="Tema de muy oscuro a muy claro"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={tone}
        aria-valuetext={toneValueText(tone)}
        onMouseMove={(event) => props.onPreview(pointerTone(event))}
        onMouseLeave={() => props.onPreview(null)}
        onClick={(event) => props.onTone(pointerTone(event))}
        onKeyDown={keyDown}
      >
        <div className="theme-popover-track" />
        <div
          className="theme-popover-thumb"
          style={{ left: `${tone}%`, background: tonePalette(tone).background, borderColor: thumbBorder(tone) }}
        />
      </div>
      <div className="theme-popover-ends">
        <span>Muy oscuro</span>
        <span>Muy claro</span>
      </div>
      <button type="button" className="theme-popover-all" onClick={props.onAllSkins}>
        Ver todos los skins…
      </button>
    </div>
  );
}
