// The ring of actions that Shift and a right-click open in the editor: one sector per item
// around a centre that closes it.
import { useEffect } from "react";
import type { RadialMenuItem } from "./actionMenuItem";
import {
  radialCentre,
  radialDiscRadius,
  radialLabelRadius,
  radialMenuPosition,
  radialPoint,
  radialSectorPath,
  radialSectors,
  radialSize,
} from "./menuPlacement";
import "./RadialMenu.css";

/** Properties of `RadialMenu`. */
export interface RadialMenuProps {
  open: boolean;
  /** The pointer, in window pixels. */
  x: number;
  y: number;
  items: readonly RadialMenuItem[];
  onClose(): void;
}

/** The radial menu; nothing while closed. */
export function RadialMenu({ open, x, y, items, onClose }: RadialMenuProps) {
  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [open, onClose]);

  if (!open) return null;
  const { left, top } = radialMenuPosition(x, y, window.innerWidth, window.innerHeight);
  const sectors = radialSectors(items.length);
  return (
    <div
      className="radial-overlay"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
      onContextMenu={(event) => {
        event.preventDefault();
        onClose();
      }}
    >
      <svg
        className="radial-menu"
        role="menu"
        width={radialSize}
        height={radialSize}
        viewBox={`0 0 ${radialSize} ${radialSize}`}
        style={{ left, top }}
      >
        {items.map((item, i) => {
          const sector = sectors[i]!;
          const label = radialPoint(radialLabelRadius, sector.middle);
          return (
            <g
              key={item.key}
              role="menuitem"
              aria-label={item.label}
              aria-disabled={item.disabled ? true : undefined}
              className={item.disabled ? "radial-sector disabled" : "radial-sector"}
              onClick={() => {
                if (item.disabled) return;
                onClose();
                item.onClick();
              }}
            >
              <path d={radialSectorPath(sector)} />
              <text x={label.x} y={label.y} textAnchor="middle" dominantBaseline="central">
                {item.label}
              </text>
            </g>
          );
        })}
        <g className="radial-centre" role="menuitem" aria-label="Cerrar" onClick={onClose}>
          <circle cx={radialCentre} cy={radialCentre} r={radialDiscRadius} />
          <text x={radialCentre} y={radialCentre} textAnchor="middle" dominantBaseline="central">
            Cerrar
          </text>
        </g>
      </svg>
    </div>
  );
}
