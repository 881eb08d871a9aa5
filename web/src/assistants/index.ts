// The AI connector and its settings, for the top bar and the notes chat; the personal collection
// panel with the notes chat, for the frame.
export { AiConnector } from "./AiConnector";
export { AI_PROVIDERS, DEFAULT_AI_SETTINGS, loadAiSettings, saveAiSettings } from "./aiSettings";
export type { AiProvider, AiSettings, ModelChoice } from "./aiSettings";
export type { LoginState, ProviderStatus } from "./aiCommands";
export { TessaroPanel, type TessaroPanelProps } from "./TessaroPanel";
export type { CloudAccess } from "./cloudAccess";
