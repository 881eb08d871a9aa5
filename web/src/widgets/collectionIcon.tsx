// The personal collection's icon, shown by the collection panel's head and the sidebar's button.

/** A stack of two cards, drawn in the current text colour. */
export const collectionIcon = (
  <svg className="collection-icon" viewBox="0 0 16 16" width="16" height="16" aria-hidden="true">
    <rect x="2" y="4.5" width="9.5" height="9.5" rx="1.8" fill="none" stroke="currentColor" strokeWidth="1.3" />
    <path
      d="M5 2h7.2A1.8 1.8 0 0 1 14 3.8V11"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.3"
      strokeLinecap="round"
    />
    <path d="M4.5 8h4.5M4.5 10.5h3" stroke="currentColor" strokeWidth="1.3" strokeLinecap="round" />
  </svg>
);
