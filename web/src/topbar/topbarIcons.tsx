// The top bar's line icons: 14 pixels on a 24-unit grid, drawn in the text colour.
import type { ReactNode } from "react";
import { LineIcon as Line } from "../widgets/lineIcon";

function LineIcon({ children }: { children: ReactNode }) {
  return (
    <Line className="topbar-icon" size={14} strokeWidth={2}>
      {children}
    </Line>
  );
}

export function FileIcon() {
  return (
    <LineIcon>
      <path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z" />
      <path d="M14 3v5h5" />
    </LineIcon>
  );
}

export function FolderIcon() {
  return (
    <LineIcon>
      <path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" />
    </LineIcon>
  );
}

export function SearchIcon() {
  return (
    <LineIcon>
      <circle cx="11" cy="11" r="6.5" />
      <path d="m16 16 4.5 4.5" />
    </LineIcon>
  );
}

export function CheckboxIcon() {
  return (
    <LineIcon>
      <rect x="4" y="4" width="16" height="16" rx="3" />
      <path d="m8.5 12 2.5 2.5 4.5-5" />
    </LineIcon>
  );
}

export function PillIcon() {
  return (
    <LineIcon>
      <rect x="3" y="7" width="18" height="10" rx="5" />
      <path d="M12 7v10" />
    </LineIcon>
  );
}

export function SidebarIcon() {
  return (
    <LineIcon>
      <rect x="3" y="4" width="18" height="16" rx="2.5" />
      <path d="M9 4v16" />
    </LineIcon>
  );
}
