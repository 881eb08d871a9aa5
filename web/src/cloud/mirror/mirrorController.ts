// Decides when the notes folder is mirrored and for which account: keeps one engine bound to
// the store's account and folder, hands it the folder's file events, asks for passes on a timer,
// on focus and when the network returns, shows its notices and tells the open notes and the
// sidebar about every file it wrote.
import { onFileEvent as changeBusListener, type FileEvent, type FileEventListener } from "../../documents/changeBus";
import type { AccountSession } from "../../documents/editorState";
import { isNoteFileName, isPosixPath, joinPath } from "../../documents/notePaths";
import { notify, refreshTree } from "../../documents/pageNotices";
import type { NoteTab } from "../../documents/noteTabs";
import { onPageEvent, pageEvent } from "../../events/pageEvents";
import { inDesktopShell } from "../../shell/desktopShell";
import * as dialogs from "../../shell/dialogs";
import * as shellFileSystem from "../../shell/fileSystem";
import { createMirrorDiskAdapter, type MirrorDiskIo } from "./diskAdapter";
import {
  bindingQuestionText,
  decideBinding,
  mirrorBindingsKey,
  parseMirrorBindings,
  type BindingQuestion,
  type MirrorAccount,
  type MirrorBindings,
} from "./mirrorBindings";
import { MirrorEngine } from "./mirrorEngine";
import { newRootQuestion, tooDeepNotice } from "./mirrorNotices";
import { relativeMirrorPath } from "./mirrorPaths";
import type { MirrorRemote } from "./mirrorSides";
import { programStatePersistence, type MirrorPersistence, type StateFiles } from "./mirrorStorage";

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

const bindingsSaveFailed = "No se pudo recordar la cuenta de esta carpeta. Tus notas siguen en esta computadora; dejá la app abierta para volver a intentar.";
const ignoredName = "Hay un archivo con un nombre que Corvela no admite. Sigue en esta computadora; las otras notas se siguen copiando.";
const waitingForSignIn = "La copia de Corvela espera a que iniciés sesión.";
const debounceMs = 250;

/** The remote side of an engine whose account is not signed in or whose folder is not allowed. */
export const signedOutRemote: MirrorRemote = {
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

// Drive and share paths compare with "/" for "\"; a POSIX path keeps its backslashes.
function comparable(path: string): string {
  return isPosixPath(path) ? path : path.replace(/\\/g, "/");
}

async function defaultQuestion(question: BindingQuestion, email: string | null | undefined): Promise<boolean> {
  return dialogs.confirm(bindingQuestionText(question, email));
}

/** Starts the mirror of the main window; answers the function that stops it for good. */
export function startMirror(options: StartMirrorOptions): () => void {
  if (!inDesktopShell()) return () => undefined;
  const { remoteForSession, store, exclusive } = options;
  const storage = options.storage ?? pageStorage;
  const interval = options.interval ?? 30_000;
  const persistence = options.persistence ?? programStatePersistence(options.io ?? shellFileSystem, () => storage());

  let bindings: MirrorBindings = parseMirrorBindings(readStored(storage, mirrorBindingsKey));
  let engine: MirrorEngine | undefined;
  let engineRoot: string | null = null;
  let bindingText = "";
  let bindingCounter = 0;
  let questionKey = "";
  let answer: boolean | undefined;
  let asking = "";
  let saveFailureReported = false;
  let debounce: ReturnType<typeof setTimeout> | undefined;
  let stopped = false;
  let firstEvaluation = true;

  const saveBindings = (): void => {
    try {
      const target = storage();
      if (!target) throw new Error("local storage out of reach");
      target.setItem(mirrorBindingsKey, JSON.stringify(bindings));
    } catch {
      if (!saveFailureReported) notify(bindingsSaveFailed);
      saveFailureReported = true;
    }
  };

  const ask = (question: BindingQuestion, key: string, email: string | null | undefined): void => {
    if (asking === key) return;
    asking = key;
    const { confirmRoot, confirmAccount } = options;
    // A question that fails to be asked counts as a no.
    const asked = new Promise<boolean>((resolve) => {
      if (question.kind === "anotherFolder") resolve(confirmRoot ? confirmRoot(question.allowedFolder, question.folder) : defaultQuestion(question, email));
      else resolve(confirmAccount ? confirmAccount(question.folder, question.previous) : defaultQuestion(question, email));
    });
    void asked
      .catch(() => false)
      .then((yes) => {
        if (asking === key) asking = "";
        if (stopped || questionKey !== key) return;
        answer = yes === true;
        evaluate();
      });
  };

  const makeEngine = (session: AccountSession | null, vaultPath: string, allowed: boolean): MirrorEngine => {
    const text = bindingText;
    const counter = bindingCounter;
    const current = (): boolean => !stopped && bindingText === text && bindingCounter === counter;
    const ignored = new Set<string>();
    const tooDeep = new Set<string>();
    // What the two sides leave out is told through the engine, which says one text once in a row.
    let made: MirrorEngine | undefined;
    const tell = (text: string): void => (made ? made.tell(text) : notify(text));
    const backslashed = !isPosixPath(vaultPath) && vaultPath.includes("\\");
    const disk = createMirrorDiskAdapter(vaultPath, {
      exclusive,
      ...(options.io ? { io: options.io } : {}),
      canWrite: (absolutePath) => {
        if (!current()) return false;
        const target = comparable(absolutePath);
        return !store.getState().tabs.some((tab) => tab.dirty && tab.path !== null && comparable(tab.path) === target);
      },
      onIgnored: (path) => {
        if (ignored.has(path)) return;
        ignored.add(path);
        tell(ignoredName);
      },
      onTooDeep: (path) => {
        if (tooDeep.has(path)) return;
        tooDeep.add(path);
        tell(tooDeepNotice(path));
      },
      onWrite: (absolutePath, bytes) => {
        if (!current()) return;
        const relative = relativeMirrorPath(vaultPath, absolutePath);
        if (relative !== null && isNoteFileName(relative)) {
          const notePath = joinPath(vaultPath, backslashed ? relative.replace(/\//g, "\\") : relative);
          store.getState().diskChanged(notePath, new TextDecoder().decode(bytes));
        }
        refreshTree();
      },
    });
    const remote = session && allowed ? remoteForSession(session, tell) : signedOutRemote;
    made = new MirrorEngine({
      disk,
      remote,
      persistence,
      onNotice: (message) => notify(message),
      confirmNewRoot: options.confirmNewRoot ?? (() => dialogs.confirm(newRootQuestion)),
    });
    return made;
  };

  const decide = (): void => {
    const { session, vaultPath } = store.getState();
    const online = networkUp();
    // A remembered answer counts only for the question it answered.
    const decision = decideBinding({ bindings, session, vaultPath, online, answerFor: (key) => (key === questionKey ? answer : undefined) });
    if (decision.questionKey !== questionKey) {
      questionKey = decision.questionKey;
      answer = undefined;
    }
    if (decision.ask) ask(decision.ask, decision.questionKey, session?.email);
    if (decision.updated) {
      bindings = decision.updated;
      saveBindings();
    }
    const context = decision.account && vaultPath ? { ...decision.account, root: vaultPath } : null;
    if (decision.bindingText === bindingText) {
      if (engine && context) engine.setContext(context, decision.online);
      return;
    }
    bindingCounter++;
    engine?.dispose();
    engine = undefined;
    engineRoot = null;
    bindingText = decision.bindingText;
    if (!context || !decision.account || !vaultPath) return;
    try {
      engine = makeEngine(session, vaultPath, decision.allowed);
    } catch (error) {
      // Only at start does the failure reach the caller; later the binding simply has no engine.
      if (firstEvaluation) throw error;
      console.error("No se pudo iniciar la copia de Corvela:", error);
      return;
    }
    engineRoot = vaultPath;
    engine.setContext(context, decision.online);
  };

  // Whether the pending debounce was set by the timer alone.
  let timedOnly = false;
  const schedule = (timed = false): void => {
    if (stopped || !engine || !store.getState().session || !networkUp()) return;
    if (debounce !== undefined) clearTimeout(debounce);
    timedOnly = timed && (debounce === undefined || timedOnly);
    debounce = setTimeout(() => {
      debounce = undefined;
      // A pass under way (or about to start) already looks at both sides: a tick of the timer
      // adds none after it, so a pass longer than the interval is never followed by another.
      if (timedOnly && engine?.passing) return;
      void engine?.sync();
    }, debounceMs);
  };

  // The timed passes run only while a pass can happen: signed out or offline the page would
  // wake every 30 seconds for nothing.
  let timer: ReturnType<typeof setInterval> | undefined;
  const keepTimer = (): void => {
    const wanted = !stopped && engine !== undefined && store.getState().session !== null && networkUp();
    if (wanted && timer === undefined) timer = setInterval(() => schedule(true), interval);
    else if (!wanted && timer !== undefined) {
      clearInterval(timer);
      timer = undefined;
    }
  };

  const evaluate = (): void => {
    if (stopped) return;
    decide();
    keepTimer();
  };

  const onEvent = (event: FileEvent): void => {
    const target = engine;
    const root = engineRoot;
    if (!target || root === null) return;
    const inside = (path: string) => relativeMirrorPath(root, path);
    if (event.kind === "moved") {
      const from = inside(event.from);
      const to = inside(event.to);
      if (from !== null && to !== null) target.move(from, to, event.isDirectory);
      else if (from !== null) target.remove(from, event.isDirectory);
      else if (to !== null) target.changed(to);
      return;
    }
    const path = inside(event.path);
    if (path === null) return;
    if (event.kind === "removed") target.remove(path, event.isDirectory);
    else if (event.kind === "changed") target.changed(path);
    else schedule();
  };

  const onNetwork = (): void => {
    evaluate();
    schedule();
  };

  const stopEvents = (options.onFileEvent ?? changeBusListener)(onEvent);
  const stopStore = store.subscribe(evaluate);
  window.addEventListener("online", onNetwork);
  window.addEventListener("offline", onNetwork);
  const stopFocusReturn = onPageEvent(pageEvent.focusReturn, () => schedule());

  const stop = (): void => {
    stopped = true;
    bindingText = "";
    stopEvents();
    stopStore();
    keepTimer();
    if (debounce !== undefined) clearTimeout(debounce);
    window.removeEventListener("online", onNetwork);
    window.removeEventListener("offline", onNetwork);
    stopFocusReturn();
    engine?.dispose();
    engine = undefined;
  };

  try {
    evaluate();
    firstEvaluation = false;
  } catch (error) {
    // The disk side refused the notes folder: nothing keeps running, and the frame reports it.
    stop();
    throw error;
  }
  return stop;
}

function readStored(storage: () => Storage | null, key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}
