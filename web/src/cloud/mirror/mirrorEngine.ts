// Keeps one notes folder and one account's cloud file store in step: queues the local operations
// the notes folder reports, and runs reconciliation passes one at a time, each on the binding it
// started with and ended at its next step when that binding changes.
import { getProvisionalRevision, isProvisionalPath } from "../../documents/changeBus";
import { absoluteMirrorPath, canonicalNotesRoot, isAtOrInside, isMirrorPath } from "./mirrorPaths";
import { failureNotice, mirrorNotices } from "./mirrorNotices";
import type { MirrorDiskSide, MirrorRemote } from "./mirrorSides";
import {
  clearSuppression,
  emptyMirrorState,
  enqueueChange,
  nextQueueId,
  serializeMirrorState,
  type MirrorState,
} from "./mirrorState";
import { loadMirrorState, mirrorStateKey, type MirrorContext, type MirrorPersistence } from "./mirrorStorage";
import { conditionKey } from "./passMaps";
import { RestartPass, StaleBinding, type PassServices } from "./passRun";
import { runReconciliationPass } from "./reconcilePass";

/** The provisional paths of the notes folder (the change bus in the program). */
export interface ProvisionalPaths {
  isProvisionalPath(path: string): boolean;
  getProvisionalRevision(): number;
}

/** What an engine is made with, fixed for its life. */
interface MirrorEngineOptions {
  disk: MirrorDiskSide;
  remote: MirrorRemote;
  persistence: MirrorPersistence;
  /** Called with the text of each notice. */
  onNotice: (text: string) => void;
  /** The change bus's provisional paths by default. */
  provisional?: ProvisionalPaths;
  /**
   * Asked once per binding when the cloud folder of a mirrored state stays missing: whether to
   * make a new one. Without it the mirror only waits for the folder to be found again.
   */
  confirmNewRoot?: () => boolean | Promise<boolean>;
}

interface Scope {
  context: MirrorContext;
  key: string;
  state: MirrorState;
  online: boolean;
  controller: AbortController;
  durable: boolean;
  /** The state in memory changed since it was last stored. */
  dirty: boolean;
  /** When the state was last stored (performance.now()). */
  savedAt: number;
  /** A store of the state is due when this timer fires. */
  saveTimer: ReturnType<typeof setTimeout> | undefined;
  /** Standing conditions already told of (cause and path), until a pass no longer meets them. */
  told: Set<string>;
  /** Cloud versions refused as too large to download, by path. */
  tooLargeDownloads: Map<string, string>;
  /** Passes in a row whose listing found no cloud folder for the notes. */
  rootMissingPasses: number;
  /** Whether a new cloud folder may be made: asked of the person, at most once per binding. */
  newRoot: "unasked" | "asking" | "yes" | "no";
  /**
   * While the stored state is still being read: the local operations that came meanwhile, to be
   * applied to it once it is there. No pass runs and nothing is stored until then.
   */
  loading: (() => void)[] | undefined;
  /** Settles once the stored state was read (or found unreadable), or the binding ended. */
  ready: Promise<void>;
  endLoading: () => void;
}

/** Passes in a row without the cloud folder before the person is asked whether to make another. */
const rootMissingPassesBeforeQuestion = 2;

const changeBusProvisional: ProvisionalPaths = { isProvisionalPath, getProvisionalRevision };

/**
 * How long the steps of a pass may change the state in memory before it is stored. Storing
 * writes the whole state, so storing after every path would cost the square of the notes; what a
 * crash loses in between is only records the next pass finds again by comparing contents.
 */
const passSaveIntervalMs = 500;

/** The mirror engine of one notes folder and account at a time. */
export class MirrorEngine {
  private scope: Scope | undefined;
  private running: Promise<void> | undefined;
  private scheduled = false;
  private rerun = false;
  private disposed = false;
  private lastNotice = "";
  private readonly provisional: ProvisionalPaths;

  constructor(private readonly options: MirrorEngineOptions) {
    this.provisional = options.provisional ?? changeBusProvisional;
  }

  /** Binds, rebinds, unbinds, or only switches whether passes may run. */
  setContext(context: MirrorContext | null, online = true): void {
    if (this.disposed) return;
    const key = context ? mirrorStateKey(context) : undefined;
    const scope = this.scope;
    if (scope && key === scope.key) {
      if (scope.online === online) return;
      scope.controller.abort();
      scope.controller = new AbortController();
      scope.online = online;
      if (online) this.requestSync();
      return;
    }
    scope?.controller.abort();
    if (scope) this.flush(scope);
    scope?.endLoading();
    this.scope = undefined;
    this.lastNotice = "";
    if (!context || !key) return;
    let loaded: MirrorState | Promise<MirrorState> | undefined;
    try {
      loaded = loadMirrorState(this.options.persistence, context);
    } catch {
      loaded = undefined;
    }
    const bound: Scope = {
      context: { ...context },
      key,
      state: loaded instanceof Promise || loaded === undefined ? emptyMirrorState() : loaded,
      online,
      controller: new AbortController(),
      durable: true,
      dirty: false,
      savedAt: -Infinity,
      saveTimer: undefined,
      told: new Set(),
      tooLargeDownloads: new Map(),
      rootMissingPasses: 0,
      newRoot: "unasked",
      loading: loaded instanceof Promise ? [] : undefined,
      ready: Promise.resolve(),
      endLoading: () => undefined,
    };
    this.scope = bound;
    if (loaded instanceof Promise) {
      // A drain waiting for the state goes on when it is there, or when the binding ends first.
      bound.ready = new Promise<void>((resolve) => (bound.endLoading = resolve));
      loaded.then(
        (state) => this.loaded(bound, state),
        () => this.loaded(bound, undefined),
      );
      return;
    }
    if (loaded === undefined) this.emit(mirrorNotices.loadFailed);
    if (online) this.requestSync();
  }

  /** The stored state of a binding was read (undefined: it could not be): the binding goes on from it. */
  private loaded(scope: Scope, state: MirrorState | undefined): void {
    if (this.scope !== scope || this.disposed) return;
    const waiting = scope.loading ?? [];
    scope.loading = undefined;
    if (state) scope.state = state;
    else this.emit(mirrorNotices.loadFailed);
    for (const operation of waiting) operation();
    scope.endLoading();
    if (scope.online) this.requestSync();
  }

  /** While the binding's state is being read, keeps an operation for it; true when it was kept. */
  private whileLoading(operation: () => void): boolean {
    const waiting = this.scope?.loading;
    if (!waiting || this.disposed) return false;
    waiting.push(operation);
    return true;
  }

  /** The file or folder at the path was created or written, or came into the notes folder. */
  changed(path: string): void {
    if (this.whileLoading(() => this.changed(path))) return;
    const scope = this.accept(path);
    if (!scope) return;
    this.options.disk.invalidate?.(path);
    const suppressed = scope.state.queue.some(
      (entry) => entry.blocked && (entry.directory ? isAtOrInside(path, entry.path) : entry.path === path),
    );
    clearSuppression(scope.state, path);
    enqueueChange(scope.state, path, suppressed);
    this.accepted(scope);
  }

  /** The file or folder was deleted or moved out of the notes folder. */
  remove(path: string, directory: boolean): void {
    if (this.whileLoading(() => this.remove(path, directory))) return;
    const scope = this.accept(path);
    if (!scope) return;
    this.options.disk.invalidate?.(path);
    clearSuppression(scope.state, path);
    const { state } = scope;
    state.queue = state.queue.filter(
      (entry) => !(entry.type === "change" && (directory ? isAtOrInside(entry.path, path) : entry.path === path)),
    );
    state.queue.push({
      id: nextQueueId(state),
      type: "remove",
      path,
      directory,
      blocked: false,
      replaceUnknown: false,
    });
    this.accepted(scope);
  }

  /** The file or folder was moved or renamed inside the notes folder. */
  move(from: string, to: string, directory: boolean): void {
    if (this.whileLoading(() => this.move(from, to, directory))) return;
    const scope = this.accept(from);
    if (!scope || !isMirrorPath(to) || isAtOrInside(to, from)) return;
    this.options.disk.invalidate?.(from);
    this.options.disk.invalidate?.(to);
    clearSuppression(scope.state, from);
    clearSuppression(scope.state, to);
    scope.state.queue.push({ id: nextQueueId(scope.state), type: "move", path: from, to, directory, blocked: false });
    this.accepted(scope);
  }

  /** Asks for a pass; settles when the current drain ends. */
  sync(): Promise<void> {
    if (this.disposed) return Promise.resolve();
    this.rerun = true;
    if (this.running) return this.running;
    const drain = this.drain().finally(() => {
      this.running = undefined;
      if (this.rerun && !this.disposed) this.requestSync();
    });
    this.running = drain;
    return drain;
  }

  /** Whether a pass is running or about to start. */
  get passing(): boolean {
    return this.running !== undefined || this.scheduled;
  }

  /** Asks for a pass on the next microtask. */
  requestSync(): void {
    this.rerun = true;
    if (this.scheduled || this.disposed) return;
    this.scheduled = true;
    queueMicrotask(() => {
      this.scheduled = false;
      // A drain started since the request has either begun a pass after it, or will run one
      // for it: asking again here would add a pass that nothing asked for.
      if (!this.running) void this.sync();
    });
  }

  /** Gives a notice of the binding's sides, unless it is the one just given. */
  tell(text: string): void {
    if (!this.disposed) this.emit(text);
  }

  /** Ends the binding and the engine for good. */
  dispose(): void {
    const scope = this.scope;
    scope?.controller.abort();
    // What the pass did so far is kept: the next engine of this binding starts from it.
    if (scope) this.flush(scope);
    scope?.endLoading();
    this.disposed = true;
    this.scope = undefined;
  }

  private accept(path: string): Scope | undefined {
    const scope = this.scope;
    if (!scope || this.disposed || this.isProvisional(scope, path)) return undefined;
    if (!isMirrorPath(path)) {
      this.emit(mirrorNotices.invalidName);
      return undefined;
    }
    return scope;
  }

  private accepted(scope: Scope): void {
    this.save(scope);
    this.requestSync();
  }

  private isProvisional(scope: Scope, path: string): boolean {
    return this.provisional.isProvisionalPath(absoluteMirrorPath(canonicalNotesRoot(scope.context.root), path));
  }

  private emit(text: string): void {
    if (text === this.lastNotice) return;
    this.lastNotice = text;
    this.options.onNotice(text);
  }

  /** Stores the state now. A store that answers later marks the binding durable or not when it does. */
  private save(scope: Scope): void {
    if (this.scope !== scope || this.disposed || scope.loading) return;
    if (scope.saveTimer !== undefined) clearTimeout(scope.saveTimer);
    scope.saveTimer = undefined;
    scope.dirty = false;
    scope.savedAt = performance.now();
    const failed = (): void => {
      if (this.scope !== scope || this.disposed) return;
      scope.durable = false;
      this.emit(mirrorNotices.saveFailed);
    };
    try {
      const saved = this.options.persistence.save(scope.key, serializeMirrorState(scope.state));
      if (saved instanceof Promise) {
        saved.then(() => {
          if (this.scope === scope) scope.durable = true;
        }, failed);
      } else {
        scope.durable = true;
      }
    } catch {
      failed();
    }
  }

  /** Stores the state within the pass's interval: at once when the last store is that old. */
  private saveSoon(scope: Scope): void {
    if (this.scope !== scope || this.disposed) return;
    scope.dirty = true;
    const waited = performance.now() - scope.savedAt;
    if (waited >= passSaveIntervalMs) {
      this.save(scope);
      return;
    }
    scope.saveTimer ??= setTimeout(() => {
      scope.saveTimer = undefined;
      if (scope.dirty) this.save(scope);
    }, passSaveIntervalMs - waited);
  }

  /** Stores the state if a pass changed it since the last store. */
  private flush(scope: Scope): void {
    if (scope.dirty) this.save(scope);
    else if (scope.saveTimer !== undefined) {
      clearTimeout(scope.saveTimer);
      scope.saveTimer = undefined;
    }
  }

  private askNewRoot(scope: Scope): void {
    const ask = this.options.confirmNewRoot;
    if (!ask || scope.newRoot !== "unasked") return;
    scope.newRoot = "asking";
    // A question that fails to be asked counts as a no.
    void new Promise<boolean>((resolve) => resolve(ask()))
      .catch(() => false)
      .then((yes) => {
        scope.newRoot = yes === true ? "yes" : "no";
        if (yes === true && this.scope === scope) this.requestSync();
      });
  }

  private alive(scope: Scope, controller: AbortController): boolean {
    return (
      !this.disposed &&
      this.scope === scope &&
      scope.online &&
      scope.controller === controller &&
      !controller.signal.aborted
    );
  }

  private async drain(): Promise<void> {
    while (this.rerun && !this.disposed) {
      this.rerun = false;
      const scope = this.scope;
      if (!scope || !scope.online) continue;
      if (scope.loading) {
        // The pass asked for runs once the binding's state is there.
        await scope.ready;
        this.rerun = true;
        continue;
      }
      await this.runPass(scope);
    }
  }

  private async runPass(scope: Scope): Promise<void> {
    const controller = scope.controller;
    const revision = this.provisional.getProvisionalRevision();
    // Conditions met in this pass; those told of earlier and not met again are over.
    const met = new Set<string>();
    const checkLive = (): void => {
      if (!this.alive(scope, controller)) throw new StaleBinding();
      if (this.provisional.getProvisionalRevision() !== revision) throw new RestartPass();
    };
    const notice = (text: string, key?: string): void => {
      if (key !== undefined) {
        met.add(key);
        if (scope.told.has(key)) return;
        scope.told.add(key);
      }
      this.emit(text);
    };
    const run: PassServices = {
      state: scope.state,
      disk: this.options.disk,
      remote: this.options.remote,
      signal: controller.signal,
      tooLargeDownloads: scope.tooLargeDownloads,
      checkLive,
      step: async (call) => {
        try {
          const result = await call();
          checkLive();
          return result;
        } catch (error) {
          checkLive();
          throw error;
        }
      },
      save: () => this.saveSoon(scope),
      saveNow: () => this.save(scope),
      notice,
      failure: (error, path) => {
        const text = failureNotice(error);
        if (text !== null) notice(text, path === undefined ? undefined : conditionKey(`failure:${text}`, path));
      },
      wantPass: () => {
        this.rerun = true;
      },
      isProvisional: (path) => this.isProvisional(scope, path),
      durable: () => scope.durable,
      clearLastNotice: () => {
        this.lastNotice = "";
      },
      rootFound: () => {
        scope.rootMissingPasses = 0;
      },
      rootMissing: () => {
        if (scope.newRoot === "yes") return true;
        scope.rootMissingPasses += 1;
        notice(mirrorNotices.rootMissing, "rootMissing");
        if (scope.rootMissingPasses >= rootMissingPassesBeforeQuestion) this.askNewRoot(scope);
        return false;
      },
    };
    try {
      await runReconciliationPass(run);
      scope.told = new Set([...scope.told].filter((key) => met.has(key)));
    } catch (error) {
      if (this.alive(scope, controller) && this.provisional.getProvisionalRevision() !== revision) {
        this.rerun = true;
        return;
      }
      if (error instanceof StaleBinding || error instanceof RestartPass || !this.alive(scope, controller)) return;
      const text = failureNotice(error);
      if (text !== null) this.emit(text);
    } finally {
      // Also when the pass was cut short (offline, binding changed): the state in memory holds
      // what was done, and is what the next pass of this scope starts from.
      this.flush(scope);
    }
  }
}
