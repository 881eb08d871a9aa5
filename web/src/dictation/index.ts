// Dictation views, ready for the frame to mount.
export { DictationOverlay, type DictationOverlayProps } from "./DictationOverlay";
export { MicrophonePicker, type MicrophonePickerProps } from "./MicrophonePicker";
