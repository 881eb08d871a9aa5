// For tests: a note editor host over a real store and the in-memory disk, inside the fake desktop
// shell, with what it tells the user recorded.
import type { NoteTab } from "../../documents/noteTabs";
import { setUpStore, type StoreHarness } from "../../documents/testing/storeHarness";
import { NoteEditorHost, type NoteEditorServices } from "../view";

/** A host and what a test reads of it. */
export interface HostHarness extends StoreHarness {
  host: NoteEditorHost;
  /** Notices raised through the editor's services, in order. */
  told: string[];
  /** Puts the tabs in the store and shows the first (or `active`). */
  showTabs(tabs: NoteTab[], active?: string): void;
  end(): void;
}

/** A note tab with a path below /home/ana/Notas. */
export function noteTab(id: string, content: string, extra: Partial<NoteTab> = {}): NoteTab {
  return {
    id,
    path: `/home/ana/Notas/${id}.md`,
    title: `${id}.md`,
    content,
    dirty: false,
    indentModelVersion: 3,
    indentLevels: [],
    ...extra,
  };
}

/** Sets up the store, the disk and a host in an element of the page. */
export function setUpHost(files: Record<string, string> = {}, services: Partial<NoteEditorServices> = {}): HostHarness {
  const h = setUpStore(files);
  const told: string[] = [];
  const element = document.createElement("div");
  document.body.append(element);
  const host = new NoteEditorHost(
    element,
    {
      store: h.docs.store,
      pendingMovesOf: () => undefined,
      opener: {
        inShell: () => true,
        linkTargetExists: async (path) => h.fs.has(path),
        openPath: async () => {},
        openWithSystem: async () => {},
        notify: (message) => void told.push(message),
      },
      cursorNoticeEnabled: () => false,
      enqueueFileWork: (task) => h.docs.queue.enqueue(task),
      clipboard: {
        execCommand: () => false,
        clipboard: undefined,
        inShell: () => true,
        notify: (m) => void told.push(m),
      },
      ...services,
    },
    () => ({ onContextMenu: () => {}, onQuickMenu: () => {} }),
  );
  return {
    ...h,
    host,
    told,
    showTabs(tabs, active = tabs[0]!.id) {
      h.docs.store.setState({ tabs, activeTabId: active });
      host.show(active);
    },
    end() {
      host.destroy();
      h.tearDown();
      document.body.replaceChildren();
    },
  };
}
