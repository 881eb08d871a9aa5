// The dialog of a slash command: attach files ("file"), or pick a note to link ("note"). It only
// gathers the choice; the handlers it is given write the files and the links.
import { useEffect, useMemo, useRef, useState, type DragEvent, type KeyboardEvent as ReactKeyboardEvent } from "react";
import { showBidiControls } from "../../documents/bidiControls";
import { baseName, stripNoteExtension } from "../../documents/notePaths";
import { includesIgnoringAccents } from "./includesIgnoringAccents";
import { slashCommands, type SlashCommandId } from "./slashCompletions";
import { useBackdropBlur } from "../../widgets/backdropBlur";
import "./SlashModal.css";

/** Properties of `SlashModal`. */
export interface SlashModalProps {
  mode: SlashCommandId;
  /** Note paths offered in "note" mode. */
  notes: readonly string[];
  notesLoading: boolean;
  /** The notes folder, which note paths are shown relative to. */
  rootPath: string | null;
  onAttach(files: File[]): Promise<void>;
  onLinkNote(path: string): Promise<void>;
  /** Asks for another note file; null when cancelled. */
  pickNoteFile(): Promise<string | null>;
  onClose(): void;
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === "string" ? error : "";
}

/** The path of a note as the list shows it: relative to the notes folder when it lies inside. */
function shownNotePath(path: string, rootPath: string | null): string {
  if (rootPath && path.startsWith(rootPath) && (path[rootPath.length] === "/" || path[rootPath.length] === "\\")) {
    return path.slice(rootPath.length + 1);
  }
  return path;
}

interface BodyProps {
  busy: boolean;
  run(work: () => Promise<void>, fallback: string): void;
  setError(error: string): void;
  onClose(): void;
}

function FileBody({ busy, run, setError, onClose, onAttach }: BodyProps & Pick<SlashModalProps, "onAttach">) {
  const input = useRef<HTMLInputElement>(null);
  const [files, setFiles] = useState<File[]>([]);
  const [dragging, setDragging] = useState(false);
  const choose = (list: FileList | null) => {
    if (!list) return;
    setFiles([...list]);
    setError("");
  };
  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    setDragging(false);
    choose(event.dataTransfer.files);
  };
  return (
    <>
      <input ref={input} type="file" multiple hidden onChange={(event) => choose(event.currentTarget.files)} />
      <div
        className={dragging ? "slash-drop-zone dragging" : "slash-drop-zone"}
        onDragOver={(event) => {
          event.preventDefault();
          setDragging(true);
        }}
        onDragLeave={() => setDragging(false)}
        onDrop={onDrop}
      >
        <span>Arrastrá archivos aquí</span>
        <button type="button" disabled={busy} onClick={() => input.current?.click()}>
          Elegir archivos…
        </button>
      </div>
      {files.length > 0 && (
        <div className="slash-file-list">
          <strong>Archivos elegidos</strong>
          <ul>
            {files.map((file, index) => (
              <li key={`${index}-${file.name}`}>{file.name}</li>
            ))}
          </ul>
        </div>
      )}
      <div className="slash-modal-actions">
        <button type="button" disabled={busy} onClick={onClose}>
          Cancelar
        </button>
        <button
          type="button"
          className="slash-modal-primary"
          disabled={busy || files.length === 0}
          onClick={() => run(() => onAttach(files), "No se pudieron adjuntar los archivos.")}
        >
          {busy ? "Guardando…" : "Adjuntar"}
        </button>
      </div>
    </>
  );
}

function NoteBody({
  busy,
  run,
  setError,
  onClose,
  onLinkNote,
  pickNoteFile,
  notes,
  notesLoading,
  rootPath,
}: BodyProps & Pick<SlashModalProps, "onLinkNote" | "pickNoteFile" | "notes" | "notesLoading" | "rootPath">) {
  const [query, setQuery] = useState("");
  const [highlighted, setHighlighted] = useState(0);
  const shown = useMemo(() => notes.filter((path) => includesIgnoringAccents(path, query)), [notes, query]);
  useEffect(() => setHighlighted(0), [query, notes]);
  const link = (path: string) => run(() => onLinkNote(path), "No se pudo enlazar la nota.");
  const onKeyDown = (event: ReactKeyboardEvent) => {
    if (event.key === "ArrowDown") {
      event.preventDefault();
      setHighlighted((at) => Math.min(at + 1, shown.length - 1));
    } else if (event.key === "ArrowUp") {
      event.preventDefault();
      setHighlighted((at) => Math.max(at - 1, 0));
    } else if (event.key === "Enter") {
      event.preventDefault();
      const path = shown[highlighted];
      if (path !== undefined && !busy) link(path);
    }
  };
  const pickOther = async () => {
    let path: string | null;
    try {
      path = await pickNoteFile();
    } catch {
      setError("No pude abrir el selector de notas.");
      return;
    }
    if (path !== null) link(path);
  };
  return (
    <>
      <input
        className="slash-note-search"
        type="text"
        autoFocus
        placeholder="Buscar nota…"
        value={query}
        disabled={busy}
        onChange={(event) => setQuery(event.currentTarget.value)}
        onKeyDown={onKeyDown}
      />
      <div className="slash-note-list" role="listbox" aria-label="Notas">
        {notesLoading ? (
          <p className="slash-note-message">Buscando notas…</p>
        ) : shown.length === 0 ? (
          <p className="slash-note-message">No encontré notas con ese nombre.</p>
        ) : (
          shown.map((path, index) => (
            <div
              key={path}
              role="option"
              aria-selected={index === highlighted}
              className={index === highlighted ? "slash-note-option highlighted" : "slash-note-option"}
              onMouseEnter={() => setHighlighted(index)}
              onClick={() => !busy && link(path)}
            >
              <strong>{showBidiControls(stripNoteExtension(baseName(path)))}</strong>
              <span>{showBidiControls(shownNotePath(path, rootPath))}</span>
            </div>
          ))
        )}
      </div>
      <div className="slash-modal-actions">
        <button type="button" disabled={busy} onClick={() => void pickOther()}>
          Elegir otra nota…
        </button>
        <button type="button" disabled={busy} onClick={onClose}>
          Cancelar
        </button>
      </div>
    </>
  );
}

/** The slash command dialog. */
export function SlashModal(props: SlashModalProps) {
  const { mode, onClose } = props;
  const command = slashCommands.find((entry) => entry.id === mode)!;
  useBackdropBlur();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const busyRef = useRef(false);
  const close = () => {
    if (!busyRef.current) onClose();
  };
  const closeRef = useRef(close);
  closeRef.current = close;

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      closeRef.current();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const run = (work: () => Promise<void>, fallback: string) => {
    if (busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    setError("");
    work().then(
      () => {
        busyRef.current = false;
        onClose();
      },
      (failure: unknown) => {
        busyRef.current = false;
        setBusy(false);
        setError(messageOf(failure) || fallback);
      },
    );
  };

  const body = { busy, run, setError, onClose: close };
  return (
    <div
      className="modal-overlay slash-modal-overlay"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) close();
      }}
    >
      <div className="slash-modal" role="dialog" aria-modal="true" aria-label={command.description}>
        <button type="button" className="slash-modal-close" aria-label="Cerrar" disabled={busy} onClick={close}>
          ✕
        </button>
        <div className="slash-modal-head">
          <span className="slash-modal-icon" aria-hidden="true">
            {command.icon}
          </span>
          <div>
            <h2>{command.description}</h2>
            <p>{command.subtitle}</p>
          </div>
        </div>
        {mode === "file" ? (
          <FileBody {...body} onAttach={props.onAttach} />
        ) : (
          <NoteBody
            {...body}
            onLinkNote={props.onLinkNote}
            pickNoteFile={props.pickNoteFile}
            notes={props.notes}
            notesLoading={props.notesLoading}
            rootPath={props.rootPath}
          />
        )}
        {error !== "" && (
          <p className="slash-modal-error" role="alert">
            {error}
          </p>
        )}
      </div>
    </div>
  );
}
