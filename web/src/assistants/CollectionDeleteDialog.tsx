// The question before an item leaves the collection, on every device. It is drawn into the page's
// body: inside the panel it would share the panel's stacking level, below the top bar and the
// sidebar, which would still take clicks while the delete runs.
import { useEffect, useRef, type MouseEvent } from "react";
import { createPortal } from "react-dom";
import type { CollectionItem } from "./collectionItem";
import { collectionTexts } from "./collectionTexts";
import "./CollectionDeleteDialog.css";

interface CollectionDeleteDialogProps {
  item: CollectionItem;
  deleting: boolean;
  /** Closes the question; not called while the delete runs. */
  onCancel(): void;
  onConfirm(): void;
}

/** The item as the question names it: a link's title or else its address; a note's text. */
export function deleteDialogText(item: CollectionItem): string {
  if (item.kind === "link") return item.content || item.url || "";
  return item.content || collectionTexts.noTranscription;
}

export function CollectionDeleteDialog({ item, deleting, onCancel, onConfirm }: CollectionDeleteDialogProps) {
  const no = useRef<HTMLButtonElement>(null);
  const title = item.kind === "link" ? collectionTexts.deleteLinkTitle : collectionTexts.deleteNoteTitle;
  const cancel = () => {
    if (!deleting) onCancel();
  };

  useEffect(() => no.current?.focus(), []);

  useEffect(() => {
    const key = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !deleting) onCancel();
    };
    document.addEventListener("keydown", key);
    return () => document.removeEventListener("keydown", key);
  }, [deleting, onCancel]);

  const outside = (event: MouseEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget) cancel();
  };

  return createPortal(
    <div className="collection-delete-overlay" onMouseDown={outside}>
      <div
        className="collection-delete-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="collection-delete-title"
      >
        <button
          type="button"
          className="collection-delete-close"
          aria-label={collectionTexts.deleteClose}
          disabled={deleting}
          onClick={cancel}
        >
          ×
        </button>
        <h3 id="collection-delete-title">{title}</h3>
        <p>{collectionTexts.deleteWarning}</p>
        <blockquote className="collection-delete-item">{deleteDialogText(item)}</blockquote>
        <div className="collection-delete-actions">
          <button ref={no} type="button" disabled={deleting} onClick={cancel}>
            {collectionTexts.deleteNo}
          </button>
          <button type="button" className="danger" disabled={deleting} onClick={onConfirm}>
            {deleting ? collectionTexts.deleting : collectionTexts.deleteYes}
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
