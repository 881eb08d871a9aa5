// The appearance's line icons, on the same 24-unit grid as the top bar's.
import type { ReactNode } from "react";
import { LineIcon as Line } from "../widgets/lineIcon";

function LineIcon({ size = 14, children }: { size?: number; children: ReactNode }) {
  return (
    <Line className="appearance-icon" size={size} strokeWidth={2}>
      {children}
    </Line>
  );
}

/** A circle with its right half filled. */
export function HalfCircleIcon() {
  return (
    <LineIcon>
      <circle cx="12" cy="12" r="8.5" />
      <path d="M12 3.5a8.5 8.5 0 0 1 0 17z" fill="currentColor" />
    </LineIcon>
  );
}

export function PaletteIcon() {
  return (
    <LineIcon>
      <path d="M12 3.5a8.5 8.5 0 1 0 0 17c1.2 0 1.9-.8 1.9-1.8 0-.5-.2-.9-.5-1.3-.3-.4-.5-.8-.5-1.3 0-1 .8-1.8 1.8-1.8H17a3.5 3.5 0 0 0 3.5-3.5c0-4.1-3.8-7.3-8.5-7.3z" />
      <circle cx="7.5" cy="11" r="1" fill="currentColor" />
      <circle cx="10" cy="7.3" r="1" fill="currentColor" />
      <circle cx="14.5" cy="7.3" r="1" fill="currentColor" />
    </LineIcon>
  );
}

export function PersonIcon() {
  return (
    <LineIcon size={12}>
      <circle cx="12" cy="8" r="4" />
      <path d="M4.5 20.5a7.5 7.5 0 0 1 15 0" />
    </LineIcon>
  );
}

export function BinIcon() {
  return (
    <LineIcon>
      <path d="M4 7h16" />
      <path d="M9.5 7V4.5h5V7" />
      <path d="M6.5 7l1 13h9l1-13" />
      <path d="M10.5 11v5.5M13.5 11v5.5" />
    </LineIcon>
  );
}
