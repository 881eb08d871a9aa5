// The bar along the bottom of the window that searches the open note. It searches nothing itself:
// it asks the note editor through the find events and shows the count that comes back.
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { emitPageEvent, onPageEvent, pageEvent, type FindAction, type FindResult } from "../../events/pageEvents";
import { requestFind, requestSelectedText } from "./findEvents";
import "./FindBar.css";

/** Properties of `FindBar`. */
export interface FindBarProps {
  /**
   * Grows with every request for the bar, also while it is shown: each one fills and selects
   * the field again.
   */
  openRequest: number;
  onClose(): void;
}

/** The status shown for a find's answer. */
export function findStatus({ count, index }: FindResult): string {
  if (count === 0) return "Sin resultados";
  if (index < 0) return `${count} ${count === 1 ? "resultado" : "resultados"}`;
  return `${index + 1} de ${count}`;
}

function MagnifierIcon() {
  return (
    <svg className="find-bar-icon" viewBox="0 0 16 16" width="16" height="16" aria-hidden="true" focusable="false">
      <circle cx="6.8" cy="6.8" r="4.6" fill="none" stroke="currentColor" strokeWidth="1.6" />
      <path d="M10.3 10.3 14 14" stroke="currentColor" strokeWidth="1.6" strokeLinecap="round" />
    </svg>
  );
}

/** The find bar of the open note. */
export function FindBar({ openRequest, onClose }: FindBarProps) {
  const [query, setQuery] = useState("");
  const [status, setStatus] = useState("");
  const lastSearched = useRef<string | null>(null);
  const field = useRef<HTMLInputElement>(null);

  // A layout effect, so that the selected text is in the field before the frame that selects it.
  useLayoutEffect(() => {
    const selected = requestSelectedText();
    if (selected !== undefined) setQuery(selected);
    const frame = requestAnimationFrame(() => {
      field.current?.focus();
      field.current?.select();
    });
    return () => cancelAnimationFrame(frame);
  }, [openRequest]);

  const search = (action: FindAction): void => {
    if (query === "") {
      setStatus("");
      field.current?.focus();
      return;
    }
    lastSearched.current = query;
    const result = requestFind(query, action);
    if (result) setStatus(findStatus(result));
  };
  const repeatOrFind = (): FindAction => (query === lastSearched.current ? "next" : "find");

  const close = (): void => {
    onClose();
    emitPageEvent(pageEvent.editorFocus);
  };

  // The listener always runs the latest render's search, which sees the current query.
  const onFindNext = useRef<() => void>(() => {});
  onFindNext.current = () => search(repeatOrFind());
  useEffect(() => onPageEvent(pageEvent.findNext, () => onFindNext.current()), []);

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>): void => {
    if (event.key === "Enter") {
      event.preventDefault();
      search(event.altKey ? "all" : repeatOrFind());
    } else if (event.key === "Escape") {
      event.preventDefault();
      close();
    }
  };

  return (
    <div className="find-bar" role="search" aria-label="Buscar en la nota">
      <MagnifierIcon />
      <input
        ref={field}
        className="find-bar-field"
        type="text"
        value={query}
        placeholder="Buscar en la nota…"
        aria-label="Texto a buscar"
        spellCheck={false}
        onChange={(event) => {
          setQuery(event.target.value);
          setStatus("");
        }}
        onKeyDown={onKeyDown}
      />
      <span className="find-bar-status" aria-live="polite">
        {status}
      </span>
      <button type="button" className="find-bar-button" onClick={() => search("find")}>
        Encontrar
      </button>
      <button type="button" className="find-bar-button" onClick={() => search("next")}>
        Siguiente
      </button>
      <button type="button" className="find-bar-button" onClick={() => search("all")}>
        Encontrar todos
      </button>
      <button
        type="button"
        className="find-bar-close"
        aria-label="Cerrar buscador"
        title="Cerrar (Esc)"
        onClick={close}
      >
        ×
      </button>
    </div>
  );
}
