// Types of client.mjs for the page's tests, which are TypeScript.

export interface StandinState {
  url: string;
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
  headers?: Record<string, string>;
  delayMs?: number;
  malformed?: boolean;
  drop?: boolean;
  times?: number;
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
  fault(fault: StandinFault): Promise<unknown>;
  clearFaults(): Promise<unknown>;
  requests(): Promise<StandinRequest[]>;
  clearRequests(): Promise<unknown>;
  down(): Promise<unknown>;
  up(): Promise<unknown>;
  rows(table: string): Promise<Record<string, unknown>[]>;
  setAccessTokenSeconds(seconds: number): Promise<unknown>;
}

export function standinState(file?: string): StandinState;
export function connectStandin(state?: StandinState): Standin;
