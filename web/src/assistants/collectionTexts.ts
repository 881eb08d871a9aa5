// The personal collection's timings, input limits and fixed sentences.

/** Quiet time before a requested reload runs; every new request restarts it. */
export const collectionReloadDelayMs = 300;
/** While the change channel is down, the list is reloaded this often. */
export const collectionPollMs = 30_000;
/** A notice clears itself this long after the last one. */
export const noticeDurationMs = 6_000;
/** Delay before a box that just appeared takes the focus. */
export const collectionFocusDelayMs = 30;

/** Input limits, in characters. */
export const collectionLimits = {
  addText: 20_000,
  noteText: 20_000,
  linkTitle: 2_000,
  linkAddress: 2_000,
} as const;

export const collectionTexts = {
  signInInvitation:
    "Entrá con tu cuenta de Corvela para ver en Mis notas lo que guardás desde el teléfono, Corvela Desk y Corvela Board.",
  signInButton: "Entrar con mi cuenta de Corvela",
  signInHint: "Las notas de tu computadora siguen disponibles con o sin cuenta.",
  loading: "Cargando Mis notas…",
  retry: "Volver a intentar",
  search: "Buscar en Mis notas",
  addBox: "Escribí una nota o pegá un enlace",
  add: "Agregar",
  adding: "Guardando…",
  empty: "Todavía no hay nada en Mis notas",
  emptyHint: "Agregá una nota o un enlace aquí, o grabá una nota en la app Tessaro Notes del teléfono.",
  noResults: "Sin resultados",
  noTranscription: "(Sin transcripción)",
  edit: "Editar",
  noteText: "Texto de la nota",
  save: "Guardar",
  cancel: "Cancelar",
  linkTitle: "Título",
  linkAddress: "Dirección (https://…)",
  deleteItem: "Eliminar este item",
  deleteNoteTitle: "¿Eliminar esta nota?",
  deleteLinkTitle: "¿Eliminar este enlace?",
  deleteWarning: "Se elimina de Mis notas y también del teléfono, Corvela Desk y Corvela Board.",
  deleteNo: "No",
  deleteYes: "Sí, eliminar",
  deleting: "Eliminando…",
  deleteClose: "Cerrar sin eliminar",
  voiceNote: "Nota de voz · ",
  eventDate: "Fecha del evento: ",
} as const;

/** The badges of the flags, in the order shown (a link's badge comes first). */
export const badgeTexts = { link: "Enlace", task: "Tarea", event: "Evento", important: "Importante" } as const;
