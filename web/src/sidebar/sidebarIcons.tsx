// The sidebar's line icons, drawn on a 24-unit grid in the text colour.
import type { ReactNode } from "react";
import { LineIcon as Line } from "../widgets/lineIcon";

function LineIcon({ size = 16, children }: { size?: number; children: ReactNode }) {
  return (
    <Line className="sidebar-icon" size={size} strokeWidth={1.7}>
      {children}
    </Line>
  );
}

const notePath = "M7 3h7l5 5v12a1 1 0 0 1-1 1H7a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1z M14 3v5h5";
const folderPath =
  "M3 6.5A1.5 1.5 0 0 1 4.5 5H9l2 2.5h8.5A1.5 1.5 0 0 1 21 9v9.5a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 18.5z";

/** A note row. */
export function NoteIcon({ size }: { size?: number }) {
  return (
    <LineIcon size={size ?? 15}>
      <path d={notePath} />
    </LineIcon>
  );
}

/** A folder row. */
export function FolderIcon({ size }: { size?: number }) {
  return (
    <LineIcon size={size ?? 15}>
      <path d={folderPath} />
    </LineIcon>
  );
}

/** The head's new-note button. */
export function NewNoteIcon() {
  return (
    <LineIcon>
      <path d={notePath} />
      <path d="M12.5 12v6 M9.5 15h6" />
    </LineIcon>
  );
}

/** The head's new-folder button. */
export function NewFolderIcon() {
  return (
    <LineIcon>
      <path d={folderPath} />
      <path d="M12 10.5v6 M9 13.5h6" />
    </LineIcon>
  );
}

/** The head's change-folder button. */
export function ChangeFolderIcon() {
  return (
    <LineIcon>
      <path d={folderPath} />
      <path d="M9 14h6 M13 11.5l2.5 2.5-2.5 2.5" />
    </LineIcon>
  );
}

/** The welcome dialog's folder with a note in it. */
export function WelcomeIcon() {
  return (
    <LineIcon size={40}>
      <path d={folderPath} />
      <path d="M9 12.5h6 M9 15.5h4" />
    </LineIcon>
  );
}
