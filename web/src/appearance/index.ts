// The appearance subsystem as the rest of the page uses it.
export { AppearanceControls } from "./AppearanceControls";
export { isAppearancePanel } from "./appearancePanel";
export {
  appearanceStorageKey,
  defaultAppearance,
  loadAppearance,
  saveAppearance,
  type AppearanceSettings,
} from "./appearanceSettings";
export { colorKeys, colorVariables, type ColorKey, type Palette } from "./colorKeys";
export { cursorNoticeEnabled, setCursorNotice } from "./cursorNotice";
export { availableFonts, editorFonts, fontStack, isFontAvailable } from "./editorFonts";
export { sendNativeAccent } from "./nativeAccent";
export { installPageDefaults } from "./pageDefaults";
export { appearanceCssVariables, applyAppearance, whiteHoverClass } from "./pageVariables";
export { darkPalette, lightPalette } from "./palettes";
