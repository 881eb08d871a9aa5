// The cloud mirror of the main window, for the store's signed-in account and notes folder.
import { filesRemoteForSession, pageCloudTables } from "../cloud/files/sessionRemote";
import { startMirror } from "../cloud/mirror/mirrorController";
import { notify } from "../documents/pageNotices";
import type { FrameServices } from "./frameServices";

/** Told when the mirror cannot start: none runs for the rest of the page's life. */
export const mirrorUnavailableNotice =
  "No se pudo conectar la copia de Corvela. Tus notas siguen en esta computadora; cerrá y abrí la app para volver a intentar.";

/**
 * Starts the mirror with a files client for each account it binds, on the store's file system
 * and over its file work queue; answers its stop function. A mirror that cannot start is told of and answers a stop
 * function that does nothing.
 */
export function startFrameMirror({
  store,
  enqueueFileWork,
}: Pick<FrameServices, "store" | "enqueueFileWork">): () => void {
  try {
    return startMirror({
      remoteForSession: filesRemoteForSession({
        currentSession: () => store.getState().session,
        getCloudClient: pageCloudTables,
      }),
      store,
      io: store.files.fileSystem,
      exclusive: enqueueFileWork,
    });
  } catch (error) {
    console.error("No se pudo iniciar la copia de Corvela:", error);
    notify(mirrorUnavailableNotice);
    return () => undefined;
  }
}
