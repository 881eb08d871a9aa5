// A live level for one microphone, inside the page: the web view's own input through an
// analyser, read on every animation frame.

interface LevelPreview {
  stop(): void;
}

/** What the preview needs of the web view; tests pass stand-ins. */
export interface PreviewPlatform {
  getUserMedia(constraints: MediaStreamConstraints): Promise<MediaStream>;
  createAudioContext(): AudioContext;
}

const browserPlatform: PreviewPlatform = {
  getUserMedia: (constraints) => navigator.mediaDevices.getUserMedia(constraints),
  createAudioContext: () => new AudioContext(),
};

/** The level of one frame: the mean of the byte frequency bins over 140, at most 1. */
export function levelOfBins(bins: Uint8Array): number {
  if (bins.length === 0) return 0;
  let sum = 0;
  for (const value of bins) sum += value;
  return Math.min(1, sum / bins.length / 140);
}

/**
 * Opens exactly `deviceId` and publishes its level until stopped. A device that cannot be
 * opened gives no level; one that opens after the preview was stopped is closed at once.
 */
export function startLevelPreview(
  deviceId: string,
  publish: (level: number) => void,
  platform: PreviewPlatform = browserPlatform,
): LevelPreview {
  let wanted = true;
  let stream: MediaStream | null = null;
  let context: AudioContext | null = null;
  let frame = 0;

  const release = () => {
    cancelAnimationFrame(frame);
    try {
      stream?.getTracks().forEach((track) => track.stop());
    } catch {
      // nothing more to do for a track that will not stop
    }
    context?.close().catch(() => undefined);
  };

  platform.getUserMedia({ audio: { deviceId: { exact: deviceId } } }).then(
    (opened) => {
      stream = opened;
      if (!wanted) return release();
      context = platform.createAudioContext();
      const analyser = context.createAnalyser();
      analyser.fftSize = 256;
      context.createMediaStreamSource(opened).connect(analyser);
      const bins = new Uint8Array(analyser.frequencyBinCount);
      const read = () => {
        if (!wanted) return;
        analyser.getByteFrequencyData(bins);
        publish(levelOfBins(bins));
        frame = requestAnimationFrame(read);
      };
      frame = requestAnimationFrame(read);
    },
    () => undefined,
  );

  return {
    stop() {
      wanted = false;
      release();
    },
  };
}
