// One dictation as the overlay runs it: start, a level poll every 80 ms (one call at a time),
// the stop after a quiet stretch that follows speech, and the single finish.
import { emitPageEvent, pageEvent } from "../events/pageEvents";
import { rememberedMicLabel } from "./rememberedMicrophone";
import { failureText, type VoiceCommands } from "./voiceCommands";

/** Interval of the level poll, in milliseconds. */
const levelPollMs = 80;
/** A native level at or above this counts as speech. */
const speechThreshold = 0.008;
/** Quiet after speech, in milliseconds, beyond which the dictation stops by itself. */
const silenceStopMs = 3500;

const NOTHING_HEARD_TEXT = "No se captó audio.";
const START_FAILED_TEXT = "No se pudo iniciar el micrófono.";
const STOP_FAILED_TEXT = "Error al transcribir localmente.";

type DictationPhase = "recording" | "transcribing";

export interface DictationView {
  phase: DictationPhase;
  /** 0 to 1. */
  meter: number;
  elapsedSeconds: number;
}

interface DictationEvents {
  onView(view: DictationView): void;
  onError(text: string): void;
  onClose(): void;
}

export class DictationSession {
  private view: DictationView = { phase: "recording", meter: 0, elapsedSeconds: 0 };
  private openedAt = 0;
  private heardSpeech = false;
  private quietSince: number | null = null;
  private levelInFlight = false;
  private finished = false;
  private removed = false;
  private timer: ReturnType<typeof setInterval> | null = null;

  constructor(
    private readonly events: DictationEvents,
    /** The shell's commands, or a page's outside it. */
    private readonly voice: VoiceCommands,
    private readonly now: () => number = () => Date.now(),
  ) {}

  /** Starts the recording; the poll begins once the start has answered. */
  open(): void {
    this.openedAt = this.now();
    this.voice.start(rememberedMicLabel()).then(
      () => {
        if (this.removed || this.finished) {
          void this.voice.cancel().catch(() => undefined);
          return;
        }
        this.timer = setInterval(() => void this.tick(), levelPollMs);
      },
      (reason: unknown) => {
        if (this.removed || this.finished) return;
        this.finished = true;
        this.events.onError(failureText(reason, START_FAILED_TEXT));
        this.events.onClose();
      },
    );
  }

  /** "Cancelar": the recording is thrown away. */
  cancel(): void {
    if (!this.finish()) return;
    void this.voice
      .cancel()
      .catch(() => undefined)
      .then(() => this.events.onClose());
  }

  /** "Listo", or the silence stop: the recording is transcribed and its text inserted. */
  stop(): void {
    if (!this.finish()) return;
    this.show({ phase: "transcribing" });
    this.voice
      .stop()
      .then(
        (text) => {
          if (text === "") this.events.onError(NOTHING_HEARD_TEXT);
          else emitPageEvent(pageEvent.insertText, text);
        },
        (reason: unknown) => this.events.onError(failureText(reason, STOP_FAILED_TEXT)),
      )
      .finally(() => this.events.onClose());
  }

  /** The overlay left the page: an unfinished recording is cancelled. */
  remove(): void {
    this.removed = true;
    if (this.finished) return;
    this.stopPolling();
    void this.voice.cancel().catch(() => undefined);
  }

  private finish(): boolean {
    if (this.finished) return false;
    this.finished = true;
    this.stopPolling();
    return true;
  }

  private stopPolling(): void {
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
  }

  private show(change: Partial<DictationView>): void {
    this.view = { ...this.view, ...change };
    this.events.onView(this.view);
  }

  private async tick(): Promise<void> {
    if (this.levelInFlight || this.finished) return;
    this.levelInFlight = true;
    let level = 0;
    try {
      level = await this.voice.level();
    } catch {
      level = 0; // a failed call counts as silence
    } finally {
      this.levelInFlight = false;
    }
    if (this.removed || this.finished) return;
    const now = this.now();
    this.show({ meter: Math.min(1, level * 8), elapsedSeconds: Math.floor((now - this.openedAt) / 1000) });
    if (level >= speechThreshold) {
      this.heardSpeech = true;
      this.quietSince = null;
    } else if (this.heardSpeech) {
      if (this.quietSince === null) this.quietSince = now;
      else if (now - this.quietSince > silenceStopMs) this.stop();
    }
  }
}
