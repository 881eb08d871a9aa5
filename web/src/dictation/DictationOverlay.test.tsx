// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { onPageEvent, pageEvent } from "../events/pageEvents";
import type { CommandName } from "../shell/commandTable";
import { installFakeShell, type FakeShell } from "../shell/fakeShell";
import { renderView, settle, type RenderedView } from "../testing/renderView";
import { DictationOverlay, formatElapsed } from "./DictationOverlay";
import { outsideShellVoiceCommands, shellVoiceCommands, type VoiceCommands } from "./voiceCommands";
import { MIC_LABEL_KEY } from "./rememberedMicrophone";

// The native side as a script: the start's answer, a level per call, the stop's answer.
interface Native {
  start?: () => unknown;
  level?: () => unknown;
  stop?: () => unknown;
}

let shell: FakeShell | undefined;
let view: RenderedView | undefined;

function removeView() {
  view?.unmount();
  view = undefined;
}

function native(script: Native): FakeShell {
  shell = installFakeShell((cmd) => {
    if (cmd === "editor_voice_start") return script.start?.() ?? null;
    if (cmd === "editor_voice_level") return script.level?.() ?? 0;
    if (cmd === "editor_voice_stop") return script.stop?.() ?? "";
    return null;
  });
  return shell;
}

/** Opens the overlay over the shell's commands unless given others. */
function open(voice: VoiceCommands = shellVoiceCommands) {
  const onClose = vi.fn();
  const onError = vi.fn();
  view = renderView(<DictationOverlay voice={voice} onClose={onClose} onError={onError} />);
  return { onClose, onError };
}

const sent = (name: CommandName) => shell?.calls.filter((call) => call.cmd === name) ?? [];
const button = (text: string) =>
  Array.from(document.querySelectorAll("button")).find((b) => b.textContent === text) as HTMLButtonElement;

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  removeView();
  shell?.uninstall();
  shell = undefined;
  localStorage.clear();
  vi.useRealTimers();
});

describe("DictationOverlay", () => {
  it("starts with the remembered microphone's label, or null", async () => {
    native({});
    open();
    await settle();
    expect(sent("editor_voice_start")[0]!.args).toEqual({ deviceName: null });
    removeView();

    localStorage.setItem(MIC_LABEL_KEY, "USB Mic");
    native({});
    open();
    await settle();
    expect(sent("editor_voice_start")[0]!.args).toEqual({ deviceName: "USB Mic" });
  });

  it("polls every 80 ms and never has two level calls in flight", async () => {
    let release!: () => void;
    let slow = true;
    native({
      level: () => (slow ? new Promise((resolve) => (release = () => resolve(0.01))) : 0.01),
    });
    open();
    await settle();
    await settle(80);
    expect(sent("editor_voice_level")).toHaveLength(1);
    await settle(300); // the call takes 300 ms: the ticks in between skip
    expect(sent("editor_voice_level")).toHaveLength(1);
    slow = false;
    release();
    await settle(80);
    expect(sent("editor_voice_level")).toHaveLength(2);
    await settle(160);
    expect(sent("editor_voice_level")).toHaveLength(4);
  });

  it("shows the meter as eight times the level, and the elapsed time", async () => {
    let level = 0.05;
    native({ level: () => level });
    open();
    await settle();
    expect(document.querySelector(".dict-time")?.textContent).toBe("00:00");
    await settle(80);
    const pulse = () => (document.querySelector(".dict-pulse") as HTMLElement).style.transform;
    expect(pulse()).toBe(`scale(${1 + 0.4 * 0.8})`);
    const bars = () => Array.from(document.querySelectorAll<HTMLElement>(".dict-bar")).map((b) => b.style.height);
    expect(bars()).toHaveLength(9);
    expect(bars()[0]).toBe(`${10 + 0.4 * (0.6 + 0 * 0.12) * 38}px`);
    expect(bars()[8]).toBe(`${10 + 0.4 * (0.6 + 8 * 0.12) * 38}px`);
    level = 0.2;
    await settle(80);
    expect(pulse()).toBe("scale(1.8)"); // 0.125 and above fill the meter
    expect(bars()[0]).toBe(`${10 + 0.6 * 38}px`);
    expect(bars()[8]).toBe("48px");
    expect(formatElapsed(65)).toBe("01:05");
    await settle(65_000);
    expect(document.querySelector(".dict-time")?.textContent).toBe("01:05");
  });

  it("never stops by itself while nobody has spoken", async () => {
    native({ level: () => 0.001 });
    const { onClose } = open();
    await settle();
    await settle(20_000);
    expect(sent("editor_voice_stop")).toHaveLength(0);
    expect(onClose).not.toHaveBeenCalled();
  });

  it("stops once more than 3,500 ms of quiet followed speech, counted from the first quiet tick", async () => {
    const levels = [0.008, 0.05, 0.001]; // exactly the threshold counts as speech
    let calls = 0;
    native({ level: () => levels[Math.min(calls++, levels.length - 1)], stop: () => "hola" });
    open();
    await settle();
    await settle(240); // ticks at 80, 160 (speech), 240: the first quiet tick
    expect(calls).toBe(3);
    await settle(3_440); // 3,440 ms after the first quiet tick
    expect(sent("editor_voice_stop")).toHaveLength(0);
    await settle(80); // 3,520 ms: more than 3,500
    expect(sent("editor_voice_stop")).toHaveLength(1);
  });

  it("speech again during the quiet starts the count over", async () => {
    const levels = [0.05, 0.0, ...Array(30).fill(0.0), 0.05, 0.0];
    let calls = 0;
    native({ level: () => levels[Math.min(calls++, levels.length - 1)], stop: () => "x" });
    open();
    await settle();
    await settle(80 * 33); // speech, 31 quiet ticks (2,400 ms), speech again
    await settle(3_500);
    expect(sent("editor_voice_stop")).toHaveLength(0);
    await settle(160);
    expect(sent("editor_voice_stop")).toHaveLength(1);
  });

  it("inserts the transcript through the insert event and closes", async () => {
    native({ stop: () => "texto dictado" });
    const { onClose, onError } = open();
    const inserted: string[] = [];
    const stop = onPageEvent(pageEvent.insertText, (event) => inserted.push(event.detail));
    await settle();
    act(() => button("Listo").click());
    await settle();
    stop();
    expect(inserted).toEqual(["texto dictado"]);
    expect(onError).not.toHaveBeenCalled();
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(sent("editor_voice_level")).toHaveLength(0);
  });

  it("says that nothing was heard for an empty transcript, and inserts nothing", async () => {
    let answer!: () => void;
    native({ stop: () => new Promise<string>((resolve) => (answer = () => resolve(""))) });
    const { onClose, onError } = open();
    const insert = vi.fn();
    const stop = onPageEvent(pageEvent.insertText, insert);
    await settle();
    act(() => button("Listo").click());
    await settle();
    expect(document.querySelector(".dict-hint")?.textContent).toBe("Transcribiendo…");
    expect(document.querySelector(".dict-spinner")).not.toBeNull();
    expect(document.querySelector("button")).toBeNull(); // no way to cancel a transcription
    answer();
    await settle();
    stop();
    expect(insert).not.toHaveBeenCalled();
    expect(onError).toHaveBeenCalledWith("No se captó audio.");
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("shows a failed stop's text", async () => {
    native({ stop: () => Promise.reject("No se pudo reconocer el dictado.") });
    const { onClose, onError } = open();
    const insert = vi.fn();
    const stop = onPageEvent(pageEvent.insertText, insert);
    await settle();
    act(() => button("Listo").click());
    await settle();
    stop();
    expect(onError).toHaveBeenCalledWith("No se pudo reconocer el dictado.");
    expect(insert).not.toHaveBeenCalled();
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("a refused start is shown, closes the overlay and sends no cancel", async () => {
    native({ start: () => Promise.reject("Ya hay un dictado en curso.") });
    const { onClose, onError } = open();
    await settle();
    expect(onError).toHaveBeenCalledWith("Ya hay un dictado en curso.");
    expect(onClose).toHaveBeenCalledTimes(1);
    removeView();
    expect(sent("editor_voice_cancel")).toHaveLength(0);
  });

  it("outside the desktop shell the start fails with its sentence", async () => {
    native({});
    const { onClose, onError } = open(outsideShellVoiceCommands);
    await settle();
    expect(onError).toHaveBeenCalledWith("El dictado local está disponible en la aplicación de escritorio.");
    expect(onClose).toHaveBeenCalled();
    expect(shell?.calls.filter((call) => call.cmd.startsWith("editor_voice_"))).toEqual([]);
  });

  it("Cancelar throws the recording away, then closes", async () => {
    native({});
    const { onClose } = open();
    await settle();
    act(() => button("Cancelar").click());
    await settle();
    expect(sent("editor_voice_cancel")).toHaveLength(1);
    expect(onClose).toHaveBeenCalledTimes(1);
    await settle(400);
    expect(sent("editor_voice_level")).toHaveLength(0);
  });

  it("removed while recording it cancels; removed after finishing it sends nothing", async () => {
    native({});
    open();
    await settle();
    await settle(160);
    removeView();
    expect(sent("editor_voice_cancel")).toHaveLength(1);
    const polled = sent("editor_voice_level").length;
    await settle(400);
    expect(sent("editor_voice_level")).toHaveLength(polled);

    native({ stop: () => "hola" });
    open();
    await settle();
    act(() => button("Listo").click());
    await settle();
    removeView();
    expect(sent("editor_voice_cancel")).toHaveLength(0);
  });

  it("a start that answers after the overlay went away is cancelled", async () => {
    let answer!: () => void;
    native({ start: () => new Promise<null>((resolve) => (answer = () => resolve(null))) });
    open();
    await settle();
    removeView();
    answer();
    await settle();
    expect(sent("editor_voice_cancel").length).toBeGreaterThanOrEqual(1);
    await settle(400);
    expect(sent("editor_voice_level")).toHaveLength(0);
  });
});
