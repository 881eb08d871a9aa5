// What the frame shows over the editor on request: the editor's two menus, the dictation card,
// the microphone picker and the sign-in dialog, with the note actions behind the menus' items.
import { useCallback, useMemo, useState, type ReactNode } from "react";
// The stylesheets of views whose code loads later are the page's own, in their place in the cascade.
import "../cloud/LoginModal.css";
import "../dictation/DictationOverlay.css";
import "../dictation/MicrophonePicker.css";
import "../editor/menus/QuickActionMenu.css";
import "../editor/menus/RadialMenu.css";
// The commands alone, not the dictation's views, which load when first shown.
import { outsideShellVoiceCommands, shellVoiceCommands } from "../dictation/voiceCommands";
import {
  copyActiveNote,
  duplicateActiveNote,
  saveActiveNoteAs,
  sendActiveNoteToBoard,
  type NoteActionPorts,
} from "./frameActions";
import { pageClipboardTarget } from "./frameClipboard";
import { frameMenuItems } from "./frameMenus";
import type { FrameServices } from "./frameServices";
import { DictationOverlay, LoginModal, MicrophonePicker, QuickActionMenu, RadialMenu } from "./frameViews";
import { useSignIn } from "./frameSignIn";
import type { ShowToast } from "./frameToast";

/** An open menu: which one, and the pointer that opened it, in window pixels. */
interface OpenMenu {
  kind: "radial" | "quick";
  x: number;
  y: number;
}

/** How the frame's views ask for an overlay, and the overlays to draw. */
interface FrameOverlays {
  /** Shift and a right-click in the editor. */
  openRadialMenu(x: number, y: number): void;
  /** A plain right-click in the editor. */
  openQuickMenu(x: number, y: number): void;
  /** The top bar's "Iniciar sesión". */
  openSignIn(): void;
  overlays: ReactNode;
}

// The actions report their own failures; what still rejects only goes to the console.
function run(work: Promise<unknown>): void {
  work.catch((error: unknown) => console.error(error));
}

/** The overlays' state, and the menus' items bound to the window's documents and cloud. */
export function useFrameOverlays(services: FrameServices, showToast: ShowToast): FrameOverlays {
  const { store } = services;
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const [dictating, setDictating] = useState(false);
  const [pickingMicrophone, setPickingMicrophone] = useState(false);
  const signIn = useSignIn();
  const { open: openSignInDialog } = signIn;

  const items = useMemo(() => {
    const ports: NoteActionPorts = {
      store,
      showToast,
      clipboard: pageClipboardTarget,
      requestSignIn: openSignInDialog,
      sendNoteToBoard: services.sendNoteToBoard,
    };
    return frameMenuItems({
      sendToBoard: () => run(sendActiveNoteToBoard(ports)),
      copyNote: () => run(copyActiveNote(ports)),
      openDictation: () => setDictating(true),
      openMicrophonePicker: () => setPickingMicrophone(true),
      newNote: () => run(store.getState().newNote()),
      saveAs: () => run(saveActiveNoteAs(ports)),
      duplicate: () => run(duplicateActiveNote(store)),
      showToast,
    });
  }, [store, showToast, openSignInDialog, services.sendNoteToBoard]);

  const closeMenu = useCallback(() => setMenu(null), []);
  const openRadialMenu = useCallback((x: number, y: number) => setMenu({ kind: "radial", x, y }), []);
  const openQuickMenu = useCallback((x: number, y: number) => setMenu({ kind: "quick", x, y }), []);
  const openSignIn = useCallback(() => openSignInDialog(), [openSignInDialog]);
  const x = menu?.x ?? 0;
  const y = menu?.y ?? 0;

  const overlays = (
    <>
      {menu?.kind === "radial" && <RadialMenu open x={x} y={y} items={items.radial} onClose={closeMenu} />}
      {menu?.kind === "quick" && (
        <QuickActionMenu open x={x} y={y} topItems={items.top} bottomItems={items.bottom} onClose={closeMenu} />
      )}
      {dictating && (
        <DictationOverlay
          voice={services.inShell ? shellVoiceCommands : outsideShellVoiceCommands}
          onClose={() => setDictating(false)}
          onError={(text) => showToast(text, "err")}
        />
      )}
      {pickingMicrophone && <MicrophonePicker onClose={() => setPickingMicrophone(false)} />}
      {signIn.shown && <LoginModal store={store} onClose={signIn.close} onSuccess={signIn.succeeded} />}
    </>
  );

  return { openRadialMenu, openQuickMenu, openSignIn, overlays };
}
