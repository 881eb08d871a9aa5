// The first-run question: where the notes live. Asked once; "Ahora no" postpones it.
import { useEffect, useRef, useState } from "react";
import { useStore } from "zustand";
import type { EditorStoreApi } from "../documents/editorState";
import { notesFolderName } from "../documents/noteFiles";
import { baseName } from "../documents/notePaths";
import {
  acceptNotesFolder,
  askNotesFolder,
  failureSentence,
  setFolderChoice,
  type FolderKind,
} from "../documents/notesFolderChoice";
import { WelcomeIcon } from "./sidebarIcons";
import "./FolderWelcome.css";

/** Properties of `FolderWelcome`. */
interface FolderWelcomeProps {
  /** The documents whose notes folder the answer sets. */
  store: EditorStoreApi;
  /** Called once the question is answered. */
  onDone(): void;
}

/** The dialog. */
export function FolderWelcome({ store, onDone }: FolderWelcomeProps) {
  const vaultPath = useStore(store, (s) => s.vaultPath);
  const [existing, setExisting] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const first = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    first.current?.focus();
  }, []);

  useEffect(() => {
    let current = true;
    setExisting(null);
    if (vaultPath !== null) {
      void store.files.pathExists(vaultPath).then((found) => {
        if (current && found) setExisting(vaultPath);
      });
    }
    return () => {
      current = false;
    };
  }, [vaultPath, store.files]);

  const choose = async (kind: FolderKind): Promise<void> => {
    setBusy(true);
    setError(null);
    try {
      const path = await askNotesFolder(store.files, kind);
      setBusy(false);
      if (path === null) return;
      acceptNotesFolder(store, path);
      onDone();
    } catch (failure) {
      setBusy(false);
      setError(failureSentence("No pude usar esa carpeta", failure));
    }
  };

  const keepExisting = (): void => {
    store.getState().setSidebar(true);
    setFolderChoice("elegida");
    onDone();
  };

  const later = (): void => {
    setFolderChoice("despues");
    onDone();
  };

  return (
    <div className="folder-welcome-backdrop">
      <div
        className="folder-welcome"
        role="dialog"
        aria-modal="true"
        aria-labelledby="folder-welcome-title"
        onKeyDown={(event) => {
          if (event.key !== "Escape" || busy) return;
          event.preventDefault();
          event.stopPropagation();
          later();
        }}
      >
        <WelcomeIcon />
        <h2 id="folder-welcome-title">¿Dónde van a vivir tus notas?</h2>
        <p>Cada nota es un archivo dentro de una carpeta de tu computadora.</p>
        <div className="folder-welcome-actions">
          <button
            ref={first}
            type="button"
            className="primary"
            disabled={busy}
            onClick={() => void choose("suggested")}
          >
            {`Crear «${notesFolderName}» en el Escritorio`}
          </button>
          <button type="button" disabled={busy} onClick={() => void choose("other")}>
            Elegir otra carpeta…
          </button>
          {existing !== null && (
            <button type="button" disabled={busy} onClick={keepExisting}>
              {`Seguir con «${baseName(existing) || existing}»`}
            </button>
          )}
          <button type="button" className="quiet" disabled={busy} onClick={later}>
            Ahora no
          </button>
        </div>
        {error !== null && (
          <p className="folder-welcome-error" role="alert">
            {error}
          </p>
        )}
      </div>
    </div>
  );
}
