// Every command the page sends the native side, with the record of arguments it sends and the
// reply it gets back: the program's own commands (`editor_...`) and the shell's services
// (`plugin:<service>|<command>`). `callCommand` and the test fakes of the bridge take names,
// arguments and replies from this table, so a name it does not have, a wrong or misspelt argument
// or a reply read as something else fails to compile. The records the native side reads or
// answers live here too, since this file is below every module that uses them.

/** One way of calling a command: the argument record sent and the reply's JSON. */
interface CommandForm<Args, Reply> {
  args: Args;
  reply: Reply;
}

/** The arguments of a command that reads none: the record sent is empty. */
type NoArgs = Record<string, never>;

/**
 * The reply of a command that answers nothing (null on the wire): there is nothing in it to
 * read, only the success or the rejection.
 */
type Nothing = void;

// ---- The file-system service ----

/** One entry of a folder listing. */
export interface DirEntry {
  name: string;
  isDirectory: boolean;
  isFile: boolean;
  isSymlink: boolean;
}

/** What `lstat` knows of an entry, without following a link. Times are in ms, null when unknown. */
export interface EntryInfo {
  isFile: boolean;
  isDirectory: boolean;
  isSymlink: boolean;
  size: number;
  mtime: number | null;
  birthtime: number | null;
  dev: number;
  ino: number;
  mode: number;
  readonly: boolean;
}

/** One part of a folder's listing: the entries at positions offset … offset + limit - 1. */
export interface DirPart {
  offset: number;
  limit: number;
}

/** One folder's answer in a listing of several: its entries, or the text of its failure. */
export type DirListing = { entries: DirEntry[] } | { error: string };

/** An entry of a detailed listing: its name and what `lstat` gives of it. */
export interface StatDirEntry extends EntryInfo {
  name: string;
}

/**
 * One folder's answer in a detailed listing: its entries with their facts and the facts of the
 * folder read (links on the way followed, so its dev and ino tell which folder it was), or the
 * text of its failure.
 */
export type StatListing = { entries: StatDirEntry[]; folder: EntryInfo } | { error: string };

// ---- The dialogs ----

/** The icon and tone of a message dialog. */
type MessageKind = "info" | "warning" | "error";

/** Options of the message dialogs. */
export interface MessageOptions {
  title?: string;
  kind?: MessageKind;
}

/** A file-type filter of the open and save dialogs: extensions without the dot. */
export interface DialogFilter {
  name: string;
  extensions: string[];
}

/** Options of the open dialog. The dialog answers one path at most. */
export interface OpenDialogOptions {
  directory?: boolean;
  /** With `directory`: the chosen folder's whole subtree joins the file scope. */
  recursive?: boolean;
  canCreateDirectories?: boolean;
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

/** Options of the save dialog. */
export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

// ---- The other services ----

/** The folders the path service knows by name. */
export type KnownDirectory = "appData" | "desktop" | "home";

/** The update a check found, as the shell answers it; `rid` names it in the later calls. */
export interface UpdateRecord {
  rid: number;
  version: string;
  currentVersion: string;
  date: string | null;
  body: string | null;
}

// ---- The program's commands ----

/** Where a claimed note goes: this window, another window, or nowhere because it is missing. */
export type ClaimResult = "aqui" | "otra" | "falta";

/** Whether a provider's tool is installed and signed in on this computer. */
export interface ProviderStatus {
  provider: string;
  installed: boolean;
  authenticated: boolean;
  version: string;
  message: string;
}

/** The program's one running sign-in, as the native side last saw it. */
export interface LoginState {
  active: boolean;
  provider: string;
  needsCode: boolean;
  loginUrl: string;
  codeRejected: boolean;
}

/** One item of the collection as the chat command reads it. */
export interface ChatItem {
  kind: string;
  content?: string | null;
  url?: string | null;
  summary?: string | null;
  tags?: string[];
  isTask?: boolean;
  isEvent?: boolean;
  isImportant?: boolean;
  eventDate?: string | null;
  createdAt?: string | null;
}

/** One earlier turn: "user" for the person's questions, "assistant" for the answers. */
export interface ChatTurn {
  role: string;
  content: string;
}

/** The table: each command the page calls, by its name, with its form or forms. */
export interface CommandTable {
  // The file-system service. Every path is absolute.
  "plugin:fs|read_dir":
    | CommandForm<{ path: string; paths?: never; details?: never } & Partial<DirPart>, DirEntry[]>
    | CommandForm<{ paths: readonly string[]; details?: false } & Partial<DirPart>, DirListing[]>
    | CommandForm<{ paths: readonly string[]; details: true; offset?: never; limit?: never }, StatListing[]>;
  "plugin:fs|read_text_file": CommandForm<{ path: string }, string>;
  /** The reply is the bytes in standard base64. */
  "plugin:fs|read_file": CommandForm<{ path: string }, string>;
  "plugin:fs|write_text_file": CommandForm<{ path: string; data: string; createNew?: boolean }, Nothing>;
  /** `data` is the bytes in standard base64. */
  "plugin:fs|write_file": CommandForm<{ path: string; data: string; createNew?: boolean }, Nothing>;
  "plugin:fs|mkdir": CommandForm<{ path: string; recursive?: boolean }, Nothing>;
  "plugin:fs|remove": CommandForm<{ path: string; recursive?: boolean }, Nothing>;
  "plugin:fs|rename": CommandForm<{ oldPath: string; newPath: string }, Nothing>;
  "plugin:fs|exists": CommandForm<{ path: string }, boolean>;
  "plugin:fs|lstat": CommandForm<{ path: string }, EntryInfo>;
  /** Opens a line reader; the reply is its resource id. */
  "plugin:fs|read_text_file_lines": CommandForm<{ path: string }, number>;
  /** The reader's next line; null after the last one, when the shell has released the reader. */
  "plugin:fs|read_text_file_lines_next": CommandForm<{ rid: number }, { line: string | null }>;
  "plugin:resources|close": CommandForm<{ rid: number }, Nothing>;

  // The shell's other services.
  "plugin:path|resolve_directory": CommandForm<{ directory: KnownDirectory }, string>;
  /** True for OK or Yes. */
  "plugin:dialog|message": CommandForm<
    MessageOptions & { message: string; buttons?: "Ok" | "YesNo" | "OkCancel" },
    boolean
  >;
  /** The chosen path, now in the file scope, or null when cancelled. */
  "plugin:dialog|open": CommandForm<OpenDialogOptions & { multiple?: false }, string | null>;
  /** The chosen path, now in the file scope, or null when cancelled. */
  "plugin:dialog|save": CommandForm<SaveDialogOptions, string | null>;
  "plugin:opener|open_url": CommandForm<{ url: string }, Nothing>;
  "plugin:opener|open_path": CommandForm<{ path: string }, Nothing>;
  "plugin:secrets|get": CommandForm<{ key: string }, string | null>;
  "plugin:secrets|set": CommandForm<{ key: string; value: string }, Nothing>;
  "plugin:secrets|remove": CommandForm<{ key: string }, Nothing>;
  "plugin:process|restart": CommandForm<NoArgs, Nothing>;
  /** `timeout` in ms, the shell's own limit when absent; null when the program is current. */
  "plugin:updater|check": CommandForm<{ timeout?: number }, UpdateRecord | null>;
  "plugin:updater|download": CommandForm<{ rid: number }, Nothing>;
  "plugin:updater|install": CommandForm<{ rid: number }, Nothing>;
  "plugin:updater|download_and_install": CommandForm<{ rid: number }, Nothing>;
  "plugin:window|destroy": CommandForm<NoArgs, Nothing>;
  "plugin:window|start_dragging": CommandForm<NoArgs, Nothing>;
  "plugin:window|set_compositing": CommandForm<{ value: boolean }, Nothing>;
  "plugin:window|is_focused": CommandForm<NoArgs, boolean>;
  /** True once for each load of the page after its web process ended. */
  "plugin:window|take_crash_reload": CommandForm<NoArgs, boolean>;

  // The window registry and the notes folder.
  editor_ventana_reclamar: CommandForm<{ ruta: string }, ClaimResult>;
  editor_ventana_tomar: CommandForm<{ ruta: string }, boolean>;
  /** The reply: the paths another window took. */
  editor_ventana_abiertas: CommandForm<{ rutas: readonly string[] }, string[]>;
  editor_ventana_ajenas: CommandForm<NoArgs, string[]>;
  editor_ventana_principal: CommandForm<{ carpeta?: string | null }, Nothing>;
  /** The number of other windows. */
  editor_ventana_otras: CommandForm<NoArgs, number>;
  editor_ventana_cerrar_otras: CommandForm<NoArgs, Nothing>;
  editor_opened_files: CommandForm<NoArgs, string[]>;
  editor_notes_folder_allow: CommandForm<{ path: string }, Nothing>;
  editor_trash_entry: CommandForm<{ path: string; root: string }, Nothing>;
  editor_native_accent: CommandForm<{ accent: string }, Nothing>;

  // The AI providers and the notes chat.
  editor_ai_status: CommandForm<{ provider: string }, ProviderStatus>;
  editor_ai_login_start: CommandForm<{ provider: string }, Nothing>;
  editor_ai_login_state: CommandForm<NoArgs, LoginState>;
  editor_ai_login_code: CommandForm<{ code: string }, Nothing>;
  editor_ai_open_login_url: CommandForm<{ url: string }, Nothing>;
  /** The reply is the answer's text. */
  editor_tessaro_chat: CommandForm<
    {
      request: string;
      provider: string;
      items: readonly ChatItem[];
      history: readonly ChatTurn[];
      question: string;
      model?: string | null;
    },
    string
  >;
  editor_tessaro_chat_ready: CommandForm<{ provider: string }, Nothing>;
  editor_tessaro_chat_cancel: CommandForm<{ request: string }, Nothing>;

  // Dictation.
  editor_voice_start: CommandForm<{ deviceName?: string | null }, Nothing>;
  /** The live input level, 0 to 1. */
  editor_voice_level: CommandForm<NoArgs, number>;
  /** The transcript. */
  editor_voice_stop: CommandForm<NoArgs, string>;
  editor_voice_cancel: CommandForm<NoArgs, Nothing>;
}

/** The name of a command the page calls. */
export type CommandName = keyof CommandTable;

/** The argument records a command takes (one per form). */
export type CommandArgs<K extends CommandName> = CommandTable[K]["args"];

/** The reply of command `K` called with arguments of type `A`: that of the form `A` fits. */
export type CommandReply<K extends CommandName, A = CommandArgs<K>> = CommandTable[K] extends infer Form
  ? Form extends CommandForm<infer Args, infer Reply>
    ? A extends Args
      ? Reply
      : never
    : never
  : never;

type KeysOfEach<T> = T extends unknown ? keyof T : never;

/**
 * The arguments as `callCommand` takes them: `A`, refused when it names a key that no form of `K`
 * has (a misspelt optional key) or fits none of its forms (a flag that could be either value).
 */
export type CheckedArgs<K extends CommandName, A> = A & {
  [P in Exclude<keyof A, KeysOfEach<CommandArgs<K>>>]: never;
} & ([CommandReply<K, A>] extends [never] ? { "the arguments fit no form of the command": never } : unknown);

/** The commands whose arguments may all be left out. */
export type CommandWithoutArgs = {
  [K in CommandName]: Record<never, never> extends CommandArgs<K> ? K : never;
}[CommandName];

/** One command as the bridge carries it: its name with its arguments, narrowed together by name. */
export type CommandCall = { [K in CommandName]: [cmd: K, args: CommandArgs<K>] }[CommandName];
