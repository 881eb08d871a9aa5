// For tests: a fresh EditorStore over note files on the in-memory disk, with a window registry
// the test scripts.
import { createEditorStore } from "../createEditorStore";
import type { DocumentsRuntime, EditorState } from "../editorState";
import type { ClaimResult, NoteOwnership } from "../windowRegistry";
import type { NoteTab } from "../noteTabs";
import { setUpDocuments, type DocumentsHarness } from "./documentsHarness";

/** A window registry the test controls. */
interface FakeOwnership extends NoteOwnership {
  /** Claim answers by path; "aqui" for any other. */
  claims: Map<string, ClaimResult>;
  /** Paths another window holds: taking them fails, and `notesHeldElsewhere` lists them. */
  heldElsewhere: Set<string>;
  /** Paths the next report answers as lost. */
  losing: string[];
  /** Every list reported, in order. */
  reports: string[][];
}

/** Makes the registry fake. */
export function fakeOwnership(): FakeOwnership {
  const ownership: FakeOwnership = {
    claims: new Map(),
    heldElsewhere: new Set(),
    losing: [],
    reports: [],
    claimNote: async (path) => ownership.claims.get(path) ?? "aqui",
    takeNote: async (path) => !ownership.heldElsewhere.has(path),
    notesHeldElsewhere: async () => [...ownership.heldElsewhere],
    reportOpenPaths: async (paths) => {
      ownership.reports.push([...paths]);
      const lost = ownership.losing;
      ownership.losing = [];
      return lost;
    },
  };
  return ownership;
}

/** The page, the disk and a store. */
export interface StoreHarness extends DocumentsHarness {
  docs: DocumentsRuntime;
  ownership: FakeOwnership;
  state(): EditorState;
  /** The active document. */
  active(): NoteTab;
  /** The document with this path. */
  tabAt(path: string): NoteTab | undefined;
  /** Texts the page wrote to the file at `path`, in order. */
  writesTo(path: string): string[];
  /** Entries the recycle-bin command took, in order. */
  trashed: string[];
}

const trashRefusal = "No se pudo mandar a la Papelera. No se borró nada.";

/** A hydrated store over a disk holding `files`, with `vaultPath` as its notes folder. */
export function setUpStore(files: Record<string, string> = {}, vaultPath: string | null = null): StoreHarness {
  const page = setUpDocuments(files);
  const ownership = fakeOwnership();
  const docs = createEditorStore({ files: page.files, ownership });
  docs.store.getState().hydrate();
  if (vaultPath !== null) {
    page.fs.makeFolder(vaultPath);
    docs.store.setState({ vaultPath });
  }
  // The recycle bin answers as the native command does: an entry that is not there, or that
  // lies outside the given notes folder, is refused with its one sentence.
  const trashed: string[] = [];
  page.commands.editor_trash_entry = (args) => {
    const path = String(args.path);
    const root = String(args.root);
    if (!path.startsWith(`${root}/`) || !page.fs.has(path)) throw trashRefusal;
    page.fs.delete(path);
    trashed.push(path);
    return null;
  };
  const state = (): EditorState => docs.store.getState();
  return {
    ...page,
    docs,
    ownership,
    state,
    active: () => state().activeTab()!,
    tabAt: (path) => state().tabs.find((tab) => tab.path === path),
    trashed,
    writesTo: (path) => page.fs.calls.filter((c) => c.op === "writeTextFile" && c.path === path).map((c) => c.text!),
    tearDown() {
      const { idle, maxWait, retry } = docs.timers;
      for (const id of [...idle.keys(), ...maxWait.keys(), ...retry.keys()]) docs.timers.cancel(id);
      docs.snapshot.flush();
      page.tearDown();
    },
  };
}
