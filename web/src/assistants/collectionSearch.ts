// The panel's search: a text typed without accents or capitals still finds the item.
import type { CollectionItem } from "./collectionItem";

/** Decomposed, the combining marks U+0300 to U+036F dropped, lower case. */
export function foldForSearch(text: string): string {
  return text
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase();
}

/** Whether the item's text, address, summary or one of its tags holds the folded search. */
function itemMatches(item: CollectionItem, foldedSearch: string): boolean {
  const fields = [item.content, item.url, item.summary, ...item.tags];
  return fields.some((field) => typeof field === "string" && foldForSearch(field).includes(foldedSearch));
}

/** The items the search shows; an empty (or blank) search shows them all. */
export function searchCollection(items: readonly CollectionItem[], search: string): readonly CollectionItem[] {
  const folded = foldForSearch(search.trim());
  return folded === "" ? items : items.filter((item) => itemMatches(item, folded));
}

/** The count beside the search box, of every item whatever the search. */
export function collectionCountText(count: number): string {
  return count === 1 ? "1 elemento" : `${count} elementos`;
}
