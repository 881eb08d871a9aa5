// What one pass works with: the binding's state and sides, the working sets of the pass, and the
// engine's services (liveness, saving, notices).
import type { LocalEntry, RemoteEntry } from "./mirrorEntries";
import type { MirrorDiskSide, MirrorRemote } from "./mirrorSides";
import type { MirrorState } from "./mirrorState";

/** The binding changed while the pass waited: it ends silently. */
export class StaleBinding extends Error {
  constructor() {
    super("stale binding");
  }
}

/** The provisional paths changed: the pass ends and another starts from a fresh snapshot. */
export class RestartPass extends Error {
  constructor() {
    super("restart pass");
  }
}

/** The engine's side of a running pass. */
export interface PassServices {
  readonly state: MirrorState;
  readonly disk: MirrorDiskSide;
  readonly remote: MirrorRemote;
  readonly signal: AbortSignal;
  /** Cloud versions this binding refused to download as too large, by path: not fetched again. */
  readonly tooLargeDownloads: Map<string, string>;
  /** Throws `StaleBinding` or `RestartPass` when the pass must end. */
  checkLive(): void;
  /** Awaits a call of either side, then checks liveness (also when the call failed). */
  step<T>(call: () => Promise<T>): Promise<T>;
  /** Stores the state soon: stores within a pass are gathered, as each writes the whole state. */
  save(): void;
  /** Stores the state at once. */
  saveNow(): void;
  /** A notice; with a key, given once while its condition lasts. */
  notice(text: string, key?: string): void;
  /** The failure rule for an error; with a path, given once while that path keeps failing so. */
  failure(error: unknown, path?: string): void;
  /** Another pass is wanted after this one. */
  wantPass(): void;
  isProvisional(path: string): boolean;
  /** The binding's last save succeeded. */
  durable(): boolean;
  /** The next notice is given even if it repeats the last one. */
  clearLastNotice(): void;
  /**
   * The listing found no cloud folder where the recorded notes were kept: the engine says so, may
   * ask whether to make another, and answers whether the pass may go on and make it.
   */
  rootMissing(): boolean;
  /** The listing found the cloud folder of the notes, or the state has nothing recorded yet. */
  rootFound(): void;
}

/** The working sets of one pass; never stored. */
export interface PassSets {
  local: Map<string, LocalEntry>;
  cloud: Map<string, RemoteEntry>;
  ambiguous: Set<string>;
  /** Listed paths the pass left out: like ambiguous ones, never written over or removed around. */
  unlisted: Set<string>;
  /** Paths of removes and moves that could not be carried out in this pass. */
  held: Set<string>;
  /** Source and destination paths of removes and moves carried out in this pass. */
  done: Set<string>;
  /** Ids of changes whose upload the cloud refused as empty in this pass. */
  emptyChanges: Set<number>;
}
