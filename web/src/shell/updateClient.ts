// The update overlay's use of the shell: a check bounded in time, the installation with its
// progress and the restart, and the installer on the download site for when installing fails.
import { downloadSiteUrl } from "./deployment";
import { openUrl } from "./opener";
import { relaunch } from "./process";
import { check as shellUpdateCheck, type DownloadEvent, type Update } from "./updater";

/** A progress event of a download and installation. */
export type UpdateProgressEvent = DownloadEvent;

/** An update the shell found; the overlay reads its version and hands it back to install it. */
export type AvailableUpdate = Pick<Update, "version" | "downloadAndInstall">;

/** The shell's check: an update, or null when the program is current. */
type UpdateCheck = (timeoutMs: number) => Promise<AvailableUpdate | null>;

/** What a check found: "unavailable" when it failed or ran out of time. */
export type UpdateCheckResult =
  | { state: "current"; update: null }
  | { state: "available"; update: AvailableUpdate }
  | { state: "unavailable"; update: null };

/** The longest the start of the main window waits for a check. */
const updateCheckTimeoutMs = 5000;

/** Options of `checkForUpdate`. */
interface CheckOptions {
  /** Stands in for the shell's check. */
  checkImpl?: UpdateCheck;
  timeoutMs?: number;
  /** Whether the page runs inside the desktop shell, as the frame found. */
  inShell: boolean;
}

function withinTime<T>(work: Promise<T>, timeoutMs: number): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const expired = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`the update check took more than ${timeoutMs} ms`)), timeoutMs);
  });
  return Promise.race([work, expired]).finally(() => clearTimeout(timer));
}

/**
 * Checks for an update and never throws. Outside the shell, unless a check is given, the
 * program is current at once. The shell gets the time limit too, but the page does not rely on
 * it: the answer comes within `timeoutMs` whatever the shell does.
 */
export async function checkForUpdate(options: CheckOptions): Promise<UpdateCheckResult> {
  const { checkImpl, timeoutMs = updateCheckTimeoutMs, inShell } = options;
  if (!checkImpl && !inShell) return { state: "current", update: null };
  const check: UpdateCheck = checkImpl ?? ((limit) => shellUpdateCheck({ timeout: limit }));
  try {
    const update = await withinTime(
      new Promise<AvailableUpdate | null>((resolve) => resolve(check(timeoutMs))),
      timeoutMs,
    );
    return update ? { state: "available", update } : { state: "current", update: null };
  } catch {
    return { state: "unavailable", update: null };
  }
}

/**
 * Downloads and installs the update, passing on each progress event, then restarts the
 * program. Where installing already replaces the program, the restart is never reached.
 */
export async function downloadAndRelaunch(
  update: AvailableUpdate,
  onProgress: (event: UpdateProgressEvent) => void,
): Promise<void> {
  await update.downloadAndInstall(onProgress);
  await relaunch();
}

const windowsInstallerPath = "/downloads/windows/Corvela_Tessaro_latest_x64-setup.exe";
const otherInstallerPath = "/downloads/mac/Corvela_Tessaro_latest_universal.dmg";

/** The installer's address on the download site for the system the user agent names. */
export function installerUrlFor(userAgent: string): string {
  const path = /windows|win32|win64/i.test(userAgent) ? windowsInstallerPath : otherInstallerPath;
  return `${downloadSiteUrl}${path}`;
}

/** Opens the installer's address: the system's browser inside the shell (`inShell`), else a new tab. */
export async function openInstallerPage(userAgent: string, inShell: boolean): Promise<void> {
  const url = installerUrlFor(userAgent);
  if (inShell) {
    await openUrl(url);
    return;
  }
  window.open(url, "_blank", "noopener,noreferrer");
}
