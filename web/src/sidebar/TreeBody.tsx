// The body of the sidebar: the tree, or what stands in for it, with its keys, clicks and drags.
import { useEffect, useRef, type KeyboardEvent, type MouseEvent } from "react";
import { useStore } from "zustand";
import { notesFolderName } from "../documents/noteFiles";
import { isFolderWindow } from "../documents/windowRegistry";
import { dropsOnRoot, rowClass } from "./dropGeometry";
import { reloadTree } from "./folderListing";
import { chooseNotesFolder } from "../documents/notesFolderChoice";
import { select, type SidebarRuntime, type SidebarState } from "./sidebarModel";
import { currentRows, runKeyAction } from "./treeCommands";
import { dragEnter, dragLeave, dragOver, drop } from "./treeDrag";
import { treeKeyAction } from "./treeKeys";
import { TreeLines } from "./TreeLines";
import { rowIndexOf } from "./treeRows";
import type { TreeHandlers } from "./TreeView";

function isTextField(target: EventTarget | null): boolean {
  return (
    target instanceof HTMLInputElement ||
    target instanceof HTMLTextAreaElement ||
    (target instanceof HTMLElement && target.isContentEditable)
  );
}

function TreeContent({ sb, handlers }: { sb: SidebarRuntime; handlers: TreeHandlers }) {
  const root = useStore(sb.model, (s) => s.root);
  const error = useStore(sb.model, (s) => s.error);
  const entries = useStore(sb.model, (s) => (s.root === null ? undefined : s.listings.get(s.root)));
  if (root === null) {
    return (
      <div className="sidebar-state">
        <p>Elegí una carpeta para tus notas. Acá vas a ver sus notas y carpetas, y podés ordenarlas arrastrando.</p>
        <button
          type="button"
          className="sidebar-state-button primary"
          onClick={() => void chooseNotesFolder(sb.editor, "suggested")}
        >
          {`Crear «${notesFolderName}» en el Escritorio`}
        </button>
        <button
          type="button"
          className="sidebar-state-button"
          onClick={() => void chooseNotesFolder(sb.editor, "other")}
        >
          Elegir otra carpeta…
        </button>
      </div>
    );
  }
  if (error !== null) {
    return (
      <div className="sidebar-state">
        <p>{error}</p>
        {!isFolderWindow() && (
          <button
            type="button"
            className="sidebar-state-button"
            onClick={() => void chooseNotesFolder(sb.editor, "other")}
          >
            Elegir otra carpeta…
          </button>
        )}
        <button type="button" className="sidebar-state-button" onClick={() => void reloadTree(sb)}>
          Volver a intentar
        </button>
      </div>
    );
  }
  if (entries === undefined) return <p className="sidebar-state">Cargando…</p>;
  if (entries.length === 0) {
    return (
      <p className="sidebar-state">La carpeta está vacía. Creá una nota con el botón de arriba o con clic derecho.</p>
    );
  }
  return <TreeLines sb={sb} handlers={handlers} />;
}

// Whether the body shows the tree's lines. Only then is it a tree to assistive technology: what
// stands in for the lines (the first run's buttons, a sentence) is no tree item.
function listsEntries(state: SidebarState): boolean {
  return state.root !== null && state.error === null && (state.listings.get(state.root)?.length ?? 0) > 0;
}

/** The tree body: focusable, scrolling, the target of drags. */
export function TreeBody({ sb, handlers }: { sb: SidebarRuntime; handlers: TreeHandlers }) {
  const body = useRef<HTMLDivElement>(null);
  const onRoot = useStore(sb.model, dropsOnRoot);
  const listing = useStore(sb.model, listsEntries);

  useEffect(() => {
    sb.tree = body.current;
    return () => {
      sb.tree = null;
    };
  }, [sb]);

  const onKeyDown = (event: KeyboardEvent): void => {
    if (sb.model.getState().renaming !== null || isTextField(event.target)) return;
    const tree = currentRows(sb);
    const selected = sb.model.getState().selected;
    const action = treeKeyAction(event, tree.rows, selected === null ? -1 : (rowIndexOf(tree, selected) ?? -1));
    if (action === null) return;
    event.preventDefault();
    runKeyAction(sb, action);
  };

  const onClick = (event: MouseEvent): void => {
    if (!(event.target instanceof Element) || event.target.closest(`.${rowClass}`) === null) select(sb, null);
  };

  const onContextMenu = (event: MouseEvent): void => {
    const { root, error } = sb.model.getState();
    if (root === null || error !== null) return;
    event.preventDefault();
    sb.model.setState({ menu: { x: event.clientX, y: event.clientY, entry: null } });
  };

  return (
    <div
      ref={body}
      className={onRoot ? "sidebar-body drop-target" : "sidebar-body"}
      role={listing ? "tree" : undefined}
      aria-label={listing ? "Notas y carpetas" : undefined}
      tabIndex={0}
      onKeyDown={onKeyDown}
      onClick={onClick}
      onContextMenu={onContextMenu}
      onDragEnter={(event) => dragEnter(sb, event, body.current!, currentRows(sb))}
      onDragOver={(event) => dragOver(sb, event, body.current!, currentRows(sb))}
      onDragLeave={(event) => dragLeave(sb, event, body.current!)}
      onDrop={(event) => drop(sb, event, body.current!, currentRows(sb))}
    >
      <TreeContent sb={sb} handlers={handlers} />
    </div>
  );
}
