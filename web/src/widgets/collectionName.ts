// The personal collection's name, as its panel and the sidebar's button show it.

/** The name of the person's collection of notes and links in the cloud. */
export const collectionName = "Mis notas";
