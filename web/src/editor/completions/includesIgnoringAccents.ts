// Search without accents: "cancion" finds "Canción".

function folded(text: string): string {
  return text
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLocaleLowerCase();
}

/** Whether `text` contains `query`, both compared without accents and letter case. */
export function includesIgnoringAccents(text: string, query: string): boolean {
  return folded(text).includes(folded(query));
}
