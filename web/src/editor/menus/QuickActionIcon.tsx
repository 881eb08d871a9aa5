// The icons of the quick menu's buttons: strokes in the current colour on a 24-pixel square.
import type { ReactNode } from "react";

const drawings: Readonly<Record<string, ReactNode>> = {
  new: (
    <>
      <path d="M6 3h8l4 4v14H6z" />
      <path d="M14 3v4h4" />
      <path d="M12 11v6M9 14h6" />
    </>
  ),
  saveAs: (
    <>
      <path d="M5 4h11l3 3v6" />
      <path d="M5 4v16h7" />
      <path d="M8 4v5h7V4" />
      <path d="M14 20l1-3 5-5 2 2-5 5z" />
    </>
  ),
  duplicate: (
    <>
      <rect x="8" y="8" width="12" height="12" rx="2" />
      <path d="M16 8V5a1 1 0 0 0-1-1H5a1 1 0 0 0-1 1v10a1 1 0 0 0 1 1h3" />
    </>
  ),
  check: (
    <>
      <rect x="4" y="4" width="16" height="16" rx="4" />
      <path d="M8.5 12.5l2.5 2.5 5-6" />
    </>
  ),
  pill: (
    <>
      <rect x="2.5" y="7" width="19" height="10" rx="5" />
      <rect x="6" y="10" width="4" height="4" rx="1" />
      <path d="M7 12l1 1 1.5-2" />
      <path d="M12.5 10.5h5M12.5 13.5h3.5" />
    </>
  ),
  board: (
    <>
      <rect x="4" y="4" width="16" height="16" rx="2" />
      <path d="M9.33 4v16M14.67 4v16M4 9.33h16M4 14.67h16" />
    </>
  ),
  email: (
    <>
      <rect x="3" y="5.5" width="18" height="13" rx="2" />
      <path d="M3.5 7l8.5 6 8.5-6" />
    </>
  ),
  whatsapp: (
    <>
      <path d="M4.5 19.5l1.2-3.6A8 8 0 1 1 8.4 18.5z" />
    </>
  ),
  theme: (
    <>
      <circle cx="12" cy="12" r="8" />
      <path d="M12 4a8 8 0 0 1 0 16z" fill="currentColor" />
    </>
  ),
  palette: (
    <>
      <path d="M12 3a9 9 0 1 0 0 18c1.4 0 2-1 2-2 0-1.3-1.2-1.6-1.2-2.8 0-1 .8-1.7 1.8-1.7H17a4 4 0 0 0 4-4C21 6.5 17 3 12 3z" />
      <circle cx="7.5" cy="11" r="1" />
      <circle cx="10.5" cy="7" r="1" />
      <circle cx="15" cy="7.5" r="1" />
    </>
  ),
};

/** The icon of a quick menu item by its name; "font" is the text "Aa". */
export function QuickActionIcon({ name }: { name: string }) {
  if (name === "font") return <span className="quick-action-font">Aa</span>;
  return (
    <svg
      className="quick-action-icon"
      viewBox="0 0 24 24"
      width="18"
      height="18"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.65"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      {drawings[name] ?? null}
    </svg>
  );
}
