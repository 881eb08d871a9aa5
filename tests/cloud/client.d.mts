// Types of client.mjs for the page's tests, which are TypeScript.

export interface StandinState {
  url: string;
  /** The files API's base: the same entry point as `url`. */
  backendApiBase: string;
  clientKey: string;
  jwtSecret: string;
  controlUrl: string;
  controlToken: string;
}

export interface StandinFault {
  path: string;
  method?: string;
  status?: number;
  body?: unknown;
  /** With `status`: the answer's headers; alone: set over the service's own (null leaves one out). */
  headers?: Record<string, string | null>;
  delayMs?: number;
  malformed?: boolean;
  drop?: boolean;
  times?: number;
}

export interface StandinFolder {
  userId: string;
  institutionId: string;
  name: string;
  parentId?: string | null;
  scope?: string;
  createdAt?: string | null;
}

export interface StandinFile {
  createdBy: string;
  institutionId: string;
  name: string;
  folderId?: string | null;
  category?: string;
  /** The content as text, or `contentBase64`; none: an empty content. */
  content?: string;
  contentBase64?: string;
  /** The row's digest; the content's when absent, none when null. */
  sha256?: string | null;
  mimeType?: string;
  updatedAt?: string | null;
}

export interface StandinCollectionItem {
  userId: string;
  institutionId?: string | null;
  kind?: string;
  content?: string | null;
  url?: string | null;
  summary?: string | null;
  tags?: string[];
  isTask?: boolean;
  isEvent?: boolean;
  isImportant?: boolean;
  eventDate?: string | null;
  durationMs?: number | null;
  createdAt?: string | null;
}

export interface StandinChatMessage {
  teacherId: string;
  institutionId?: string | null;
  role: string;
  content: string;
  createdAt?: string | null;
}

export interface StandinRequest {
  method: string;
  path: string;
}

export interface StandinProfile {
  authId?: string | null;
  institutionId?: string | null;
  name?: string | null;
  email?: string | null;
  role?: string | null;
  photo?: string | null;
  avatarColor?: string | null;
  /** Whether the user can be mentioned; true when absent. */
  enabled?: boolean;
  createdAt?: string | null;
}

export interface StandinTeacher extends Omit<StandinProfile, "authId" | "email"> {
  email: string;
  password: string;
  institutionName?: string;
  profileEmail?: string | null;
}

export interface Standin {
  state: StandinState;
  reset(): Promise<unknown>;
  addInstitution(institution?: { name?: string | null }): Promise<string>;
  addAccount(account: { email: string; password: string }): Promise<string>;
  addProfile(profile: StandinProfile): Promise<string>;
  addTeacher(teacher: StandinTeacher): Promise<{ authId: string; teacherId: string; institutionId: string | null }>;
  addFolder(folder: StandinFolder): Promise<string>;
  addFile(file: StandinFile): Promise<{ id: string; sha256: string | null }>;
  addCollectionItem(item: StandinCollectionItem): Promise<string>;
  addChatMessage(message: StandinChatMessage): Promise<string>;
  broadcast(topic: string, event: string, payload?: unknown): Promise<number>;
  channels(): Promise<{ topic: string; authId: string }[]>;
  waitForChannel(topic: string, timeoutMs?: number): Promise<void>;
  fault(fault: StandinFault): Promise<unknown>;
  clearFaults(): Promise<unknown>;
  requests(): Promise<StandinRequest[]>;
  clearRequests(): Promise<unknown>;
  down(): Promise<unknown>;
  up(): Promise<unknown>;
  rows(table: string): Promise<Record<string, unknown>[]>;
  setAccessTokenSeconds(seconds: number): Promise<unknown>;
  setMaxFileBytes(bytes: number): Promise<unknown>;
  settings(): Promise<{ accessTokenSeconds: number; maxFileBytes: number }>;
}

/** A WebSocket for the cloud client library in the page's tests (Node's and jsdom's do not serve). */
export const StandinWebSocket: typeof globalThis.WebSocket;

export function standinState(file?: string): StandinState;
export function connectStandin(state?: StandinState): Standin;
