// The editor of one item: a note's text in a box of four rows, or a link's title and address.
import { useEffect, useRef, type KeyboardEvent } from "react";
import type { ItemDraft } from "./collectionPanelState";
import { collectionFocusDelayMs, collectionLimits, collectionTexts } from "./collectionTexts";
import "./CollectionItemEditor.css";

interface CollectionItemEditorProps {
  kind: string;
  draft: ItemDraft;
  canSave: boolean;
  onType(change: { text?: string; url?: string }): void;
  onSave(): void;
  onCancel(): void;
}

export function CollectionItemEditor({ kind, draft, canSave, onType, onSave, onCancel }: CollectionItemEditorProps) {
  const first = useRef<HTMLTextAreaElement & HTMLInputElement>(null);
  const isLink = kind === "link";

  useEffect(() => {
    const timer = setTimeout(() => first.current?.focus(), collectionFocusDelayMs);
    return () => clearTimeout(timer);
  }, []);

  // A note saves with Ctrl or Cmd and Enter (Enter alone is a new line); a link's fields with Enter.
  const key = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key === "Escape") {
      event.preventDefault();
      onCancel();
    } else if (event.key === "Enter" && (isLink || event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      onSave();
    }
  };

  return (
    <div className="collection-item-editor" onKeyDown={key}>
      {isLink ? (
        <>
          <input
            ref={first}
            type="text"
            aria-label={collectionTexts.linkTitle}
            placeholder={collectionTexts.linkTitle}
            maxLength={collectionLimits.linkTitle}
            value={draft.text}
            onChange={(event) => onType({ text: event.target.value })}
          />
          <input
            type="text"
            aria-label={collectionTexts.linkAddress}
            placeholder={collectionTexts.linkAddress}
            maxLength={collectionLimits.linkAddress}
            value={draft.url}
            onChange={(event) => onType({ url: event.target.value })}
          />
        </>
      ) : (
        <textarea
          ref={first}
          rows={4}
          aria-label={collectionTexts.noteText}
          maxLength={collectionLimits.noteText}
          value={draft.text}
          onChange={(event) => onType({ text: event.target.value })}
        />
      )}
      <div className="collection-item-editor-actions">
        <button type="button" onClick={onCancel}>
          {collectionTexts.cancel}
        </button>
        <button type="button" className="primary" disabled={!canSave} onClick={onSave}>
          {collectionTexts.save}
        </button>
      </div>
    </div>
  );
}
