// The AI connector and its settings, for the top bar and the notes chat; the personal collection
// panel with the notes chat, for the frame; the collection's name and icon, for the sidebar.
export { AiConnector } from "./AiConnector";
export { AI_PROVIDERS, DEFAULT_AI_SETTINGS, loadAiSettings, saveAiSettings } from "./aiSettings";
export type { AiProvider, AiSettings, ModelChoice } from "./aiSettings";
export type { LoginState, ProviderStatus } from "./aiCommands";
export { AI_CHANGED_EVENT, AI_CLOSE_EVENT, AI_STATUS_EVENT, CHAT_FOCUS_EVENT, OPEN_AI_EVENT } from "./aiEvents";
export { TessaroPanel, type TessaroPanelProps } from "./TessaroPanel";
export type { CloudAccess } from "./cloudAccess";
export { collectionIcon } from "./collectionIcon";
export { collectionName } from "./collectionTexts";
export { COLLECTION_SEARCH_EVENT, FOCUS_RETURN_EVENT } from "./collectionEvents";
