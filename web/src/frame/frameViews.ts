// The views the frame hosts whose code loads on first draw: the editor (asked for as soon as the
// frame's code runs, to load beside its first drawing), the collection panel with its chat, the
// find bar, the editor's menus, the dictation card, the microphone picker, the sign-in dialog and
// the update card's installer views.
import { loadAiConnectorPopover } from "../assistants/AiConnector";
import { loadAppearancePanels } from "../appearance/AppearanceControls";
import { lazyView } from "../widgets/lazyView";

export const NoteEditor = lazyView(() => import("../editor/view").then((code) => code.NoteEditor));
export const TessaroPanel = lazyView(() => import("../assistants/TessaroPanel").then((code) => code.TessaroPanel));
export const FindBar = lazyView(() => import("../editor/find").then((code) => code.FindBar));
export const RadialMenu = lazyView(() => import("../editor/menus").then((code) => code.RadialMenu));
export const QuickActionMenu = lazyView(() => import("../editor/menus").then((code) => code.QuickActionMenu));
export const DictationOverlay = lazyView(() => import("../dictation").then((code) => code.DictationOverlay));
export const MicrophonePicker = lazyView(() => import("../dictation").then((code) => code.MicrophonePicker));
export const LoginModal = lazyView(() => import("../cloud/LoginModal").then((code) => code.LoginModal));
export const UpdateProgress = lazyView(() => import("./UpdateInstallerViews").then((code) => code.Progress));
export const UpdateActions = lazyView(() => import("./UpdateInstallerViews").then((code) => code.Actions));

/** Loads the code of every view the frame and its top bar show on demand, ahead of their first draw. */
export async function loadFrameViews(): Promise<void> {
  const views = [
    NoteEditor,
    TessaroPanel,
    FindBar,
    RadialMenu,
    QuickActionMenu,
    DictationOverlay,
    MicrophonePicker,
    LoginModal,
  ];
  await Promise.all([...views, UpdateProgress, UpdateActions].map((view) => view.load()));
  await Promise.all([loadAiConnectorPopover(), loadAppearancePanels()]);
}
