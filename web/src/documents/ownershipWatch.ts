// Reports the window's open notes to the window registry after every store change, and lets go
// of the notes another window took over: unsaved text goes on as a note of its own beside the
// file, saved documents close.
import type { DocumentsRuntime } from "./editorState";
import { displayTitle, emptyTab, hasUnsavedContent } from "./noteTabs";
import { notify } from "./pageNotices";
import { windowVersionTitle } from "./saveNotices";
import { forkAsWindowVersion } from "./savePipeline";
import { persist } from "./storeActions";

function openPaths(rt: DocumentsRuntime): string[] {
  const paths = [
    ...rt.store.getState().tabs.map((tab) => tab.path),
    ...rt.deletion.tabs.map((tab) => tab.path),
    ...rt.claims.claiming,
  ];
  return [...new Set(paths.filter((path): path is string => path !== null))];
}

function letGo(rt: DocumentsRuntime, lost: ReadonlySet<string>): void {
  const state = rt.store.getState();
  const held = state.tabs.filter((tab) => tab.path !== null && lost.has(tab.path));
  for (const tab of held.filter(hasUnsavedContent)) {
    const title = displayTitle(tab);
    forkAsWindowVersion(rt, tab.id);
    rt.timers.scheduleAutosave(tab.id);
    notify(
      `«${title}» ya está abierta en otra ventana de Corvela Tessaro, que sigue con ese archivo. ` +
        `Lo que tenías sin guardar aquí queda en una nota nueva al lado, «${windowVersionTitle(title)}».`,
    );
  }
  const closing = held.filter((tab) => !hasUnsavedContent(tab));
  if (closing.length === 0) return;
  const closingIds = new Set(closing.map((tab) => tab.id));
  rt.store.setState((current) => {
    const tabs = current.tabs.filter((tab) => !closingIds.has(tab.id));
    if (current.activeTabId === null || !closingIds.has(current.activeTabId)) return { tabs };
    const fresh = emptyTab();
    return { tabs: [...tabs, fresh], activeTabId: fresh.id };
  });
  persist(rt);
  notify(
    `${closing.map((tab) => `«${displayTitle(tab)}»`).join(", ")} ya está abierta en otra ventana de Corvela Tessaro: se sigue editando allá.`,
  );
}

/** Starts watching; answers the function that stops it. */
export function watchNoteOwnership(rt: DocumentsRuntime): () => void {
  let stopped = false;
  const check = async (): Promise<void> => {
    const open = openPaths(rt);
    for (const path of [...rt.claims.claimed]) if (!open.includes(path)) rt.claims.release(path);
    const lost = await rt.ownership.reportOpenPaths(open);
    if (stopped || lost.length === 0) return;
    for (const path of lost) rt.claims.release(path);
    letGo(rt, new Set(lost));
  };
  const run = (): void => {
    check().catch((error: unknown) => console.warn("No pude revisar las notas abiertas en otras ventanas:", error));
  };
  run();
  const unsubscribe = rt.store.subscribe(run);
  return () => {
    stopped = true;
    unsubscribe();
  };
}
