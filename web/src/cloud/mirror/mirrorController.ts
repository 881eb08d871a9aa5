// Decides when the notes folder is mirrored and for which account: keeps one engine bound to
// the store's account and folder, hands it the folder's file events, asks for passes on a timer,
// on focus and when the network returns, shows its notices and tells the open notes and the
// sidebar about every file it wrote.
import { onFileEvent as changeBusListener, type FileEvent, type FileEventListener } from "../../documents/changeBus";
import type { AccountSession } from "../../documents/editorState";
import { notify, refreshTree } from "../../documents/pageNotices";
import type { NoteTab } from "../../documents/noteTabs";
import { onPageEvent, pageEvent } from "../../events/pageEvents";
import * as dialogs from "../../shell/dialogs";
import * as shellFileSystem from "../../shell/fileSystem";
import { createMirrorDiskAdapter, type MirrorDisk, type MirrorDiskIo } from "./diskAdapter";
import {
  bindingQuestionText,
  decideBinding,
  mirrorBindingsKey,
  parseMirrorBindings,
  type BindingDecision,
  type BindingQuestion,
  type MirrorAccount,
  type MirrorBindings,
} from "./mirrorBindings";
import { MirrorEngine } from "./mirrorEngine";
import { controllerNotices, newRootQuestion, tooDeepNotice } from "./mirrorNotices";
import { heldByUnsavedTab, routeFileEvent, writtenNotePath } from "./mirrorRouting";
import type { MirrorRemote } from "./mirrorSides";
import { programStatePersistence, type MirrorPersistence, type StateFiles } from "./mirrorStorage";
import { PassTimers } from "./passTimers";

/** What the controller reads of the editor store. */
export interface MirrorStore {
  getState(): {
    session: AccountSession | null;
    vaultPath: string | null;
    tabs: readonly Pick<NoteTab, "path" | "dirty">[];
    diskChanged(path: string, text: string): void;
  };
  subscribe(listener: () => void): () => void;
}

/** Options of `startMirror`. */
export interface StartMirrorOptions {
  /** The remote side for a signed-in account (the frame makes a cloud files client). */
  remoteForSession: (session: AccountSession, tell: (text: string) => void) => MirrorRemote;
  /** Asked before an account that mirrors a folder mirrors another; the page's dialog by default. */
  confirmRoot?: (allowedFolder: string, folder: string) => boolean | Promise<boolean>;
  /** Asked before a folder another account mirrored last is mirrored with this one; the page's dialog by default. */
  confirmAccount?: (folder: string, previous: MirrorAccount) => boolean | Promise<boolean>;
  /** Asked before a new cloud folder is made for notes whose folder stays missing; the page's dialog by default. */
  confirmNewRoot?: () => boolean | Promise<boolean>;
  /** Milliseconds between timed passes; 30,000 by default. */
  interval?: number;
  /** The window's editor store, handed by the frame. */
  store: MirrorStore;
  /** Where the file events come from; the change bus by default. */
  onFileEvent?: (listener: FileEventListener) => () => void;
  /** Runs the disk work one task at a time: the store's file work queue, handed by the frame. */
  exclusive: <T>(task: () => Promise<T>) => Promise<T>;
  /** The file-system service of the disk side and of the state files; the shell's by default. */
  io?: MirrorDiskIo & StateFiles;
  /** Local storage; the web view's by default. */
  storage?: () => Storage | null;
  /** Where the engines keep their states; files in the program's data folder by default. */
  persistence?: MirrorPersistence;
}

const { waitingForSignIn } = controllerNotices;

/** The remote side of an engine whose account is not signed in or whose folder is not allowed. */
const signedOutRemote: MirrorRemote = {
  copiesMoves: true,
  list: () => Promise.reject(new Error(waitingForSignIn)),
  mkdir: () => Promise.reject(new Error(waitingForSignIn)),
  upload: () => Promise.reject(new Error(waitingForSignIn)),
  replace: () => Promise.reject(new Error(waitingForSignIn)),
  download: () => Promise.reject(new Error(waitingForSignIn)),
  move: () => Promise.reject(new Error(waitingForSignIn)),
  remove: () => Promise.reject(new Error(waitingForSignIn)),
};

function pageStorage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

function networkUp(): boolean {
  return typeof navigator === "undefined" || navigator.onLine !== false;
}

async function defaultQuestion(question: BindingQuestion, email: string | null | undefined): Promise<boolean> {
  return dialogs.confirm(bindingQuestionText(question, email));
}

/**
 * Starts the mirror of the main window; answers the function that stops it for good. The frame
 * starts it inside the desktop shell only: a page without the shell has no notes folder to mirror.
 */
export function startMirror(options: StartMirrorOptions): () => void {
  const controller = new MirrorController(options);
  controller.start();
  return () => controller.stop();
}

/** The question of the binding being decided, and the person's answer to it once given. */
interface QuestionState {
  /** Names the question the current binding needs answered; "" for none. */
  key: string;
  answer: boolean | undefined;
  /** The key of the question on screen now; "" for none. */
  asking: string;
}

/**
 * Keeps one engine bound to the store's account and folder: decides the binding again at every
 * change of the store or of the network, and feeds the engine the page's file events and the
 * triggers of its passes.
 */
class MirrorController {
  private readonly storage: () => Storage | null;
  private readonly persistence: MirrorPersistence;
  private readonly timers: PassTimers;
  private bindings: MirrorBindings;
  private engine: MirrorEngine | undefined;
  /** The notes folder of the engine, while there is one. */
  private engineRoot: string | null = null;
  /** Names the binding the engine was made for (see `decideBinding`); every new one counts. */
  private bindingText = "";
  private bindingCounter = 0;
  private question: QuestionState = { key: "", answer: undefined, asking: "" };
  private saveFailureReported = false;
  private stopped = false;
  private firstEvaluation = true;
  private readonly detach: (() => void)[] = [];

  constructor(private readonly options: StartMirrorOptions) {
    this.storage = options.storage ?? pageStorage;
    this.persistence =
      options.persistence ?? programStatePersistence(options.io ?? shellFileSystem, () => this.storage());
    this.bindings = parseMirrorBindings(readStored(this.storage, mirrorBindingsKey));
    this.timers = new PassTimers(options.interval ?? 30_000, {
      tick: () => this.schedule(true),
      fire: (timedOnly) => {
        // A pass under way (or about to start) already looks at both sides: a tick of the timer
        // adds none after it, so a pass longer than the interval is never followed by another.
        if (timedOnly && this.engine?.passing) return;
        void this.engine?.sync();
      },
    });
  }

  /** Listens and binds; a notes folder the disk side refuses at this first binding throws. */
  start(): void {
    const { options } = this;
    this.detach.push(
      (options.onFileEvent ?? changeBusListener)(this.onFileEvent),
      options.store.subscribe(this.evaluate),
      onPageEvent(pageEvent.focusReturn, () => this.schedule()),
    );
    window.addEventListener("online", this.onNetwork);
    window.addEventListener("offline", this.onNetwork);
    try {
      this.evaluate();
      this.firstEvaluation = false;
    } catch (error) {
      // The disk side refused the notes folder: nothing keeps running, and the frame reports it.
      this.stop();
      throw error;
    }
  }

  /** Stops for good: no pass, no write, no timer after it. */
  stop(): void {
    this.stopped = true;
    this.bindingText = "";
    for (const detach of this.detach.splice(0)) detach();
    this.timers.stop();
    window.removeEventListener("online", this.onNetwork);
    window.removeEventListener("offline", this.onNetwork);
    this.engine?.dispose();
    this.engine = undefined;
  }

  private readonly evaluate = (): void => {
    if (this.stopped) return;
    this.decide();
    // The timed passes run only while a pass can happen: signed out or offline the page would
    // wake every 30 seconds for nothing.
    this.timers.keepTimer(this.passPossible());
  };

  private readonly onNetwork = (): void => {
    this.evaluate();
    this.schedule();
  };

  private readonly onFileEvent = (event: FileEvent): void => {
    const engine = this.engine;
    const root = this.engineRoot;
    if (!engine || root === null) return;
    const operation = routeFileEvent(root, event);
    if (operation === null) return;
    if (operation.kind === "move") engine.move(operation.from, operation.to, operation.directory);
    else if (operation.kind === "remove") engine.remove(operation.path, operation.directory);
    else if (operation.kind === "changed") engine.changed(operation.path);
    else this.schedule();
  };

  private passPossible(): boolean {
    return !this.stopped && this.engine !== undefined && this.options.store.getState().session !== null && networkUp();
  }

  private schedule(timed = false): void {
    if (this.passPossible()) this.timers.trigger(timed);
  }

  private decide(): void {
    const { session, vaultPath } = this.options.store.getState();
    const { question } = this;
    // A remembered answer counts only for the question it answered.
    const decision = decideBinding({
      bindings: this.bindings,
      session,
      vaultPath,
      online: networkUp(),
      answerFor: (key) => (key === question.key ? question.answer : undefined),
    });
    if (decision.questionKey !== question.key) {
      question.key = decision.questionKey;
      question.answer = undefined;
    }
    if (decision.ask) this.ask(decision.ask, decision.questionKey, session?.email);
    if (decision.updated) {
      this.bindings = decision.updated;
      this.saveBindings();
    }
    this.bind(decision, session, vaultPath);
  }

  /** Keeps the engine of an unchanged binding, or puts one for the new binding (or none) in its place. */
  private bind(decision: BindingDecision, session: AccountSession | null, vaultPath: string | null): void {
    const context = decision.account && vaultPath ? { ...decision.account, root: vaultPath } : null;
    if (decision.bindingText === this.bindingText) {
      if (this.engine && context) this.engine.setContext(context, decision.online);
      return;
    }
    this.bindingCounter++;
    this.engine?.dispose();
    this.engine = undefined;
    this.engineRoot = null;
    this.bindingText = decision.bindingText;
    if (!context || !vaultPath) return;
    let engine: MirrorEngine;
    try {
      engine = this.makeEngine(session, vaultPath, decision.allowed);
    } catch (error) {
      // Only at start does the failure reach the caller; later the binding simply has no engine.
      if (this.firstEvaluation) throw error;
      console.error("No se pudo iniciar la copia de Corvela:", error);
      return;
    }
    this.engine = engine;
    this.engineRoot = vaultPath;
    engine.setContext(context, decision.online);
  }

  private ask(asked: BindingQuestion, key: string, email: string | null | undefined): void {
    const { question } = this;
    if (question.asking === key) return;
    question.asking = key;
    const { confirmRoot, confirmAccount } = this.options;
    // A question that fails to be asked counts as a no.
    const answered = new Promise<boolean>((resolve) => {
      if (asked.kind === "anotherFolder")
        resolve(confirmRoot ? confirmRoot(asked.allowedFolder, asked.folder) : defaultQuestion(asked, email));
      else resolve(confirmAccount ? confirmAccount(asked.folder, asked.previous) : defaultQuestion(asked, email));
    });
    void answered
      .catch(() => false)
      .then((yes) => {
        if (question.asking === key) question.asking = "";
        if (this.stopped || question.key !== key) return;
        question.answer = yes === true;
        this.evaluate();
      });
  }

  private saveBindings(): void {
    try {
      const target = this.storage();
      if (!target) throw new Error("local storage out of reach");
      target.setItem(mirrorBindingsKey, JSON.stringify(this.bindings));
    } catch {
      if (!this.saveFailureReported) notify(controllerNotices.bindingsSaveFailed);
      this.saveFailureReported = true;
    }
  }

  /** An engine for the binding just decided; its sides act only while that binding lasts. */
  private makeEngine(session: AccountSession | null, vaultPath: string, allowed: boolean): MirrorEngine {
    const { options } = this;
    const text = this.bindingText;
    const counter = this.bindingCounter;
    const current = (): boolean => !this.stopped && this.bindingText === text && this.bindingCounter === counter;
    // What the two sides leave out is told through the engine, which says one text once in a row.
    let made: MirrorEngine | undefined;
    const tell = (text: string): void => (made ? made.tell(text) : notify(text));
    const disk = this.diskSide(vaultPath, current, tell);
    const remote = session && allowed ? options.remoteForSession(session, tell) : signedOutRemote;
    made = new MirrorEngine({
      disk,
      remote,
      persistence: this.persistence,
      onNotice: (message) => notify(message),
      confirmNewRoot: options.confirmNewRoot ?? (() => dialogs.confirm(newRootQuestion)),
    });
    return made;
  }

  /**
   * The disk side of a binding: it writes nothing once the binding is over (`current`) nor over a
   * note with unsaved edits, names each entry it leaves out once, and hands every note it wrote
   * to the open tabs and the sidebar.
   */
  private diskSide(vaultPath: string, current: () => boolean, tell: (text: string) => void): MirrorDisk {
    const { options } = this;
    const { store } = options;
    const ignored = new Set<string>();
    const tooDeep = new Set<string>();
    return createMirrorDiskAdapter(vaultPath, {
      exclusive: options.exclusive,
      ...(options.io ? { io: options.io } : {}),
      canWrite: (absolutePath) => current() && !heldByUnsavedTab(store.getState().tabs, absolutePath),
      onIgnored: (path) => {
        if (ignored.has(path)) return;
        ignored.add(path);
        tell(controllerNotices.ignoredName);
      },
      onTooDeep: (path) => {
        if (tooDeep.has(path)) return;
        tooDeep.add(path);
        tell(tooDeepNotice(path));
      },
      onWrite: (absolutePath, bytes) => {
        if (!current()) return;
        const notePath = writtenNotePath(vaultPath, absolutePath);
        if (notePath !== null) store.getState().diskChanged(notePath, new TextDecoder().decode(bytes));
        refreshTree();
      },
    });
  }
}

function readStored(storage: () => Storage | null, key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}
