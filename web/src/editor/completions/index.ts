// What typing offers: "@" mentions, "/" slash commands with their dialog and its handlers.
export { noteCompletions } from "./noteCompletions";
export { type MentionRowReader, mentionSource, type MentionSource } from "./mentionCompletions";
export {
  type SlashCommandHandler,
  type SlashCommandId,
  slashCommandStart,
  startTypedSlashCommand,
} from "./slashCompletions";
export { attachFromSlash, linkNoteFromSlash, type SlashCommandContext, type SlashEnvironment } from "./slashHandlers";
export { listSlashNotes } from "./slashNoteList";
export { SlashModal } from "./SlashModal";
