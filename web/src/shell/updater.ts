// Page client of the shell's update service: check for a newer signed release, download it
// with progress, install it (which restarts the program).
import type { UpdateRecord } from "./commandTable";
import { callCommand } from "./commands";
import { shellInternals } from "./desktopShell";
import { listenForWindowEvent } from "./windowEvents";

/** The event the shell sends this window while it downloads an update. */
export const updaterProgressEvent = "tessaro://updater-progress";

/** Progress of a download: its start (with the size when the server names it), each piece, its end. */
export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

interface CheckOptions {
  /** Milliseconds the check may take, connecting included; the shell's own limit when absent. */
  timeout?: number;
}

function isCount(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value) && value >= 0;
}

/** The event in a progress payload, or null for a payload of another shape. */
function toDownloadEvent(payload: unknown): DownloadEvent | null {
  if (typeof payload !== "object" || payload === null) return null;
  const { event, data } = payload as { event?: unknown; data?: Record<string, unknown> };
  if (event === "Finished") return { event };
  if (typeof data !== "object" || data === null) return null;
  if (event === "Started") {
    return { event, data: isCount(data.contentLength) ? { contentLength: data.contentLength } : {} };
  }
  if (event === "Progress" && isCount(data.chunkLength)) return { event, data: { chunkLength: data.chunkLength } };
  return null;
}

function toRecord(value: unknown): UpdateRecord | null {
  if (typeof value !== "object" || value === null) return null;
  const record = value as Partial<UpdateRecord>;
  if (!isCount(record.rid) || typeof record.version !== "string" || typeof record.currentVersion !== "string") {
    return null;
  }
  const text = (item: unknown) => (typeof item === "string" ? item : null);
  return {
    rid: record.rid,
    version: record.version,
    currentVersion: record.currentVersion,
    date: text(record.date),
    body: text(record.body),
  };
}

const closedText = "this update record is closed";

/**
 * An update the shell found and verified the signature envelope of. The shell holds only the
 * last check's update: a later check replaces it, and this record's calls then fail.
 */
export class Update {
  readonly version: string;
  readonly currentVersion: string;
  /** The release's publication date as the manifest gives it, or null. */
  readonly date: string | null;
  /** The release notes, or null. */
  readonly body: string | null;
  private readonly rid: number;
  private closed = false;

  constructor(record: UpdateRecord) {
    this.rid = record.rid;
    this.version = record.version;
    this.currentVersion = record.currentVersion;
    this.date = record.date;
    this.body = record.body;
  }

  /** Downloads and verifies the update, passing each progress event on; installs nothing. */
  download(onEvent?: (event: DownloadEvent) => void): Promise<void> {
    return this.withProgress("plugin:updater|download", onEvent);
  }

  /**
   * Installs the downloaded update. The shell then starts the new version in place of this
   * program at once, so on success the promise never settles; it rejects when anything fails.
   */
  install(): Promise<void> {
    if (this.closed) return Promise.reject(closedText);
    return callCommand("plugin:updater|install", { rid: this.rid });
  }

  /** Both steps in one call: the download with its progress, then the installation. */
  downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<void> {
    return this.withProgress("plugin:updater|download_and_install", onEvent);
  }

  /** Stops using this record: later calls reject without reaching the shell. */
  close(): Promise<void> {
    this.closed = true;
    return Promise.resolve();
  }

  private async withProgress(
    command: "plugin:updater|download" | "plugin:updater|download_and_install",
    onEvent?: (event: DownloadEvent) => void,
  ): Promise<void> {
    if (this.closed) throw closedText;
    const label = shellInternals()?.metadata.currentWindow.label;
    const stop =
      onEvent && label !== undefined
        ? listenForWindowEvent(
            updaterProgressEvent,
            (payload) => {
              const event = toDownloadEvent(payload);
              if (event) onEvent(event);
            },
            label,
          )
        : () => {};
    try {
      await callCommand(command, { rid: this.rid });
    } finally {
      stop();
    }
  }
}

/**
 * Asks the shell whether a newer signed release exists. Resolves with it, or null when the
 * program is current; rejects with the shell's text when the check fails or takes too long.
 */
export async function check(options: CheckOptions = {}): Promise<Update | null> {
  const args = options.timeout === undefined ? {} : { timeout: options.timeout };
  const answer = await callCommand("plugin:updater|check", args);
  if (answer === null) return null;
  const record = toRecord(answer);
  if (!record) throw "the update check gave an answer of an unknown form";
  return new Update(record);
}
