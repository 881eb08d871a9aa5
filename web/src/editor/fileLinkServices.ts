// What drawn file links need of the page: opening targets, and the note they belong to.
import { Facet } from "@codemirror/state";
import type { NoteFiles } from "../documents/noteFilesPort";
import type { ActiveNote } from "./imageServices";
import type { LinkOpener } from "./linkClick";

/** The page's side of file links. */
export interface FileLinkServices {
  opener: LinkOpener;
  /** The note shown in the editor, or null. */
  activeNote(): ActiveNote | null;
  /** The note files a chosen link target is copied into. */
  files(): NoteFiles;
}

/** The file link services of a state; the first one given counts. */
export const fileLinkServices = Facet.define<FileLinkServices, FileLinkServices | null>({
  combine: (values) => values[0] ?? null,
});
