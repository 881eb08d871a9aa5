// One item of the collection's list: a note's text or a link, its badges, its times, and the
// edit and delete controls; while it is edited, its editor in place of the text.
import { badgeTexts, collectionTexts } from "./collectionTexts";
import { formatDuration, formatStamp, isWebAddress, shortenText } from "./collectionFormat";
import type { CollectionItem } from "./collectionItem";
import type { ItemDraft } from "./collectionPanelState";
import { CollectionItemEditor } from "./CollectionItemEditor";
import "./CollectionItemCard.css";

interface CollectionItemCardProps {
  item: CollectionItem;
  /** The draft when this item is being edited. */
  draft: ItemDraft | null;
  canSave: boolean;
  /** The delete of this item is being confirmed. */
  deleteAsked: boolean;
  onEdit(): void;
  onType(change: { text?: string; url?: string }): void;
  onSave(): void;
  onCancel(): void;
  onAskDelete(): void;
  onOpen(url: string): void;
}

/** The badges in their order: the link's, the flags', then one per tag. */
export function itemBadges(item: CollectionItem): { text: string; tag: boolean }[] {
  const badges: { text: string; tag: boolean }[] = [];
  if (item.kind === "link") badges.push({ text: badgeTexts.link, tag: true });
  if (item.is_task) badges.push({ text: badgeTexts.task, tag: false });
  if (item.is_event) badges.push({ text: badgeTexts.event, tag: false });
  if (item.is_important) badges.push({ text: badgeTexts.important, tag: false });
  for (const tag of item.tags) badges.push({ text: tag, tag: true });
  return badges;
}

function LinkBody({ item, onEdit, onOpen }: Pick<CollectionItemCardProps, "item" | "onEdit" | "onOpen">) {
  const title = item.content ?? "";
  const url = item.url ?? "";
  return (
    <>
      {isWebAddress(url) ? (
        <button
          type="button"
          className="collection-item-link"
          title={url}
          onClick={() => onOpen(url)}
          onDoubleClick={onEdit}
        >
          {title !== "" ? title : shortenText(url)}
        </button>
      ) : (
        <div className="collection-item-text" onDoubleClick={onEdit}>
          {title !== "" ? title : url}
        </div>
      )}
      {title !== "" && url !== "" && <div className="collection-item-address">{shortenText(url)}</div>}
      {item.summary ? <div className="collection-item-summary">{item.summary}</div> : null}
    </>
  );
}

export function CollectionItemCard(props: CollectionItemCardProps) {
  const { item, draft } = props;
  const isLink = item.kind === "link";
  const badges = itemBadges(item);
  const voice = !isLink && typeof item.duration_ms === "number";
  const eventDate = !isLink && item.is_event && item.event_date ? formatStamp(item.event_date) : "";

  return (
    <li className="collection-item">
      <div className="collection-item-body">
        {draft ? (
          <CollectionItemEditor
            kind={item.kind}
            draft={draft}
            canSave={props.canSave}
            onType={props.onType}
            onSave={props.onSave}
            onCancel={props.onCancel}
          />
        ) : isLink ? (
          <LinkBody item={item} onEdit={props.onEdit} onOpen={props.onOpen} />
        ) : (
          <div className="collection-item-text" onDoubleClick={props.onEdit}>
            {item.content ? item.content : collectionTexts.noTranscription}
          </div>
        )}
        {badges.length > 0 && (
          <div className="collection-item-badges">
            {badges.map((badge, index) => (
              <span key={index} className={`collection-item-badge${badge.tag ? " tag" : ""}`}>
                {badge.text}
              </span>
            ))}
          </div>
        )}
        <div className="collection-item-meta">
          {voice && <span>{`${collectionTexts.voiceNote}${formatDuration(item.duration_ms as number)}`}</span>}
          {eventDate !== "" && <span>{`${collectionTexts.eventDate}${eventDate}`}</span>}
          <span className="collection-item-created">{formatStamp(item.created_at)}</span>
        </div>
      </div>
      <div className="collection-item-actions">
        <button
          type="button"
          className="collection-item-edit"
          aria-label={collectionTexts.edit}
          title={collectionTexts.edit}
          onClick={props.onEdit}
        >
          <svg viewBox="0 0 16 16" width="14" height="14" aria-hidden="true">
            <path
              d="M11 2.5l2.5 2.5-7.5 7.5H3.5V10z"
              fill="none"
              stroke="currentColor"
              strokeWidth="1.3"
              strokeLinejoin="round"
            />
          </svg>
        </button>
        <input
          type="checkbox"
          className="collection-item-delete"
          aria-label={collectionTexts.deleteItem}
          title={collectionTexts.deleteItem}
          checked={props.deleteAsked}
          onChange={(event) => event.target.checked && props.onAskDelete()}
        />
      </div>
    </li>
  );
}
