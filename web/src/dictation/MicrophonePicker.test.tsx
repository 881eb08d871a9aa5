// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { renderView, settle, type RenderedView } from "../testing/renderView";
import { levelOfBins } from "./levelPreview";
import { MicrophonePicker } from "./MicrophonePicker";
import { MIC_ID_KEY, MIC_LABEL_KEY } from "./rememberedMicrophone";

// The web view's media devices: which inputs exist, which opens work, and what each stream
// shows on its analyser (one byte value for every bin).
interface Media {
  devices: Array<{ deviceId: string; label: string; kind?: MediaDeviceKind }>;
  refuseAccess?: boolean;
  failing?: string[];
  binValue?: Record<string, number>;
}

let view: RenderedView | undefined;

function removeView() {
  view?.unmount();
  view = undefined;
}
let opened: string[] = [];
let stoppedTracks = 0;
let closedContexts = 0;

function track() {
  return { stop: () => stoppedTracks++ };
}

function install(media: Media) {
  opened = [];
  stoppedTracks = 0;
  closedContexts = 0;
  const getUserMedia = vi.fn(async (constraints: MediaStreamConstraints) => {
    const audio = constraints.audio as boolean | { deviceId: { exact: string } };
    const id = audio === true ? "any" : audio && typeof audio === "object" ? audio.deviceId.exact : "?";
    if (
      media.refuseAccess ||
      media.failing?.includes(id) ||
      (id !== "any" && !media.devices.some((d) => d.deviceId === id))
    )
      throw new DOMException("denied", "NotAllowedError");
    opened.push(id);
    return { id, getTracks: () => [track()] } as unknown as MediaStream;
  });
  vi.stubGlobal("navigator", {
    mediaDevices: {
      getUserMedia,
      enumerateDevices: async () =>
        media.devices.map((d) => ({ kind: d.kind ?? "audioinput", deviceId: d.deviceId, label: d.label, groupId: "" })),
    },
  });
  class FakeAudioContext {
    private source = "";
    createAnalyser() {
      return {
        fftSize: 0,
        frequencyBinCount: 128,
        getByteFrequencyData: (bins: Uint8Array) => bins.fill(media.binValue?.[this.source] ?? 0),
      };
    }
    createMediaStreamSource(stream: { id: string }) {
      this.source = stream.id;
      return { connect: () => undefined };
    }
    close() {
      closedContexts++;
      return Promise.resolve();
    }
  }
  vi.stubGlobal("AudioContext", FakeAudioContext);
  vi.stubGlobal("requestAnimationFrame", (step: () => void) => setTimeout(step, 16));
  vi.stubGlobal("cancelAnimationFrame", (id: number) => clearTimeout(id));
  return getUserMedia;
}

function open() {
  const onClose = vi.fn();
  view = renderView(<MicrophonePicker onClose={onClose} />);
  return onClose;
}

const items = () => Array.from(document.querySelectorAll<HTMLButtonElement>(".mic-item"));
const activeLabel = () => document.querySelector(".mic-item.active .mic-name")?.textContent ?? null;
const fill = () => document.querySelector<HTMLElement>(".level-fill")?.style.width;

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  removeView();
  localStorage.clear();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe("MicrophonePicker", () => {
  it("marks and previews the first microphone without remembering it until one is picked", async () => {
    install({
      devices: [
        { deviceId: "a", label: "Integrado" },
        { deviceId: "cam", label: "Cámara", kind: "videoinput" },
        { deviceId: "b", label: "" },
      ],
      binValue: { a: 70, b: 140 },
    });
    open();
    await settle();
    await settle(40);
    expect(items().map((b) => b.textContent)).toEqual(["Integrado✓", "Micrófono 2"]);
    expect(activeLabel()).toBe("Integrado");
    expect(fill()).toBe("50%"); // mean 70 over 140
    expect(localStorage.getItem(MIC_ID_KEY)).toBeNull();

    act(() => items()[1]!.click());
    await settle(40);
    expect(localStorage.getItem(MIC_ID_KEY)).toBe("b");
    expect(localStorage.getItem(MIC_LABEL_KEY)).toBe("Micrófono 2");
    expect(activeLabel()).toBe("Micrófono 2");
    expect(fill()).toBe("100%");
    expect(closedContexts).toBe(1); // the first preview was stopped
  });

  it("a remembered microphone that is gone marks nothing and shows no level", async () => {
    localStorage.setItem(MIC_ID_KEY, "gone");
    install({ devices: [{ deviceId: "a", label: "Integrado" }], binValue: { a: 100 } });
    open();
    await settle();
    await settle(40);
    expect(items()).toHaveLength(1);
    expect(activeLabel()).toBeNull();
    expect(fill()).toBe("0%");
  });

  it("shows the refusal in place of the list when access is denied", async () => {
    install({ devices: [{ deviceId: "a", label: "Integrado" }], refuseAccess: true });
    open();
    await settle();
    expect(document.querySelector(".panel-msg")?.textContent).toBe(
      "No se pudo acceder al micrófono. Revisá los permisos del sistema y volvé a intentar.",
    );
    expect(document.querySelector(".mic-list")).toBeNull();
    expect(document.querySelector(".level-row")).toBeNull();
  });

  it("closes from its button or a press on the backdrop, not from inside the panel", async () => {
    install({ devices: [{ deviceId: "a", label: "Integrado" }], binValue: { a: 10 } });
    const onClose = open();
    await settle();
    document.querySelector(".panel-modal")?.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    expect(onClose).not.toHaveBeenCalled();
    document.querySelector(".modal-overlay")?.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    expect(onClose).toHaveBeenCalledTimes(1);
    act(() => (document.querySelector(".modal-x") as HTMLButtonElement).click());
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("stops the running preview when it goes", async () => {
    install({ devices: [{ deviceId: "a", label: "Integrado" }], binValue: { a: 10 } });
    open();
    await settle();
    await settle(40);
    const before = stoppedTracks;
    removeView();
    expect(stoppedTracks).toBe(before + 1);
    expect(closedContexts).toBe(1);
  });

  it("a preview that opens after it stopped being wanted is closed at once", async () => {
    let finish!: () => void;
    const getUserMedia = install({ devices: [{ deviceId: "a", label: "Integrado" }], binValue: { a: 140 } });
    const plain = getUserMedia.getMockImplementation()!;
    getUserMedia.mockImplementation(async (constraints: MediaStreamConstraints) => {
      if (constraints.audio === true) return plain(constraints);
      await new Promise<void>((resolve) => (finish = resolve));
      return plain(constraints);
    });
    open();
    await settle();
    removeView();
    finish();
    await settle(40);
    expect(stoppedTracks).toBe(2); // the access check's track, then the late preview's
  });

  it("averages the frequency bins over 140", () => {
    expect(levelOfBins(new Uint8Array([70, 70]))).toBe(0.5);
    expect(levelOfBins(new Uint8Array([255, 255]))).toBe(1);
    expect(levelOfBins(new Uint8Array(0))).toBe(0);
  });
});
