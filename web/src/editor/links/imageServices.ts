// What the image extension and the image paste need of the page around the editor. The note
// editor's host gives it; a state without it draws no images and leaves pastes to the library.
import { Facet } from "@codemirror/state";
import type { NoteFiles } from "../../documents/noteFilesPort";

/** The note a paste or a link dialog started in. */
export interface ActiveNote {
  id: string;
  path: string | null;
}

/** The page's side of images. */
export interface ImageServices {
  /** Whether the page runs inside the desktop shell, as the frame found. */
  inShell(): boolean;
  /** The note files images are written to and read from. */
  files(): NoteFiles;
  /** The note shown in the editor, or null. */
  activeNote(): ActiveNote | null;
  /** Saves a note that has no path yet (the save dialog may ask where); true when it was saved. */
  saveNote(id: string): Promise<boolean>;
  /** Runs disk work in the window's file work queue. */
  enqueueFileWork<T>(task: () => Promise<T>): Promise<T>;
  /** Shows a problem to the user. */
  notify(message: string): void;
}

/** The image services of a state; the first one given counts. */
export const imageServices = Facet.define<ImageServices, ImageServices | null>({
  combine: (values) => values[0] ?? null,
});
