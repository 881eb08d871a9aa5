// Reads a downloaded file: its headers must name the very version asked for before any of the
// body is read, the body is read as a stream and stopped at the size limit, and the bytes must
// hash to that version.
import { sha256Hex } from "../mirror/diskAdapter";
import type { RemoteEntry } from "../mirror/mirrorEntries";
import { contractError, CorvelaFilesError } from "./corvelaFilesError";
import { isSha256Hex, parseCloudTime } from "./cloudValues";

function cancel(response: Response): void {
  void response.body?.cancel().catch(() => undefined);
}

/** Checks the content headers against the entry; a mismatch cancels the body. */
export function checkContentHeaders(
  response: Response,
  entry: RemoteEntry,
  maxBytes: number,
  requireMetadata: boolean,
): void {
  const length = response.headers.get("Content-Length")?.trim();
  if (length !== undefined && /^\d+$/.test(length) && Number(length) > maxBytes) {
    cancel(response);
    throw new CorvelaFilesError("http", 413);
  }
  if (!requireMetadata) return;
  const digest = response.headers.get("X-Content-SHA256") ?? "";
  const etag = (response.headers.get("ETag") ?? "").replace(/^W\//, "").replace(/^"(.*)"$/, "$1");
  let updatedAt = Number.NaN;
  try {
    updatedAt = parseCloudTime(response.headers.get("X-Updated-At"));
  } catch {
    // Judged below with the other headers.
  }
  const fits =
    isSha256Hex(digest) &&
    digest.toLowerCase() === entry.version.toLowerCase() &&
    etag !== "" &&
    etag.toLowerCase() === digest.toLowerCase() &&
    updatedAt === entry.mtime;
  if (!fits) {
    cancel(response);
    throw contractError();
  }
}

/** Reads the body chunk by chunk, checking between chunks; more than the limit is refused. */
export async function readLimitedBody(response: Response, maxBytes: number, check: () => void): Promise<Uint8Array> {
  const reader = response.body?.getReader();
  if (!reader) return new Uint8Array();
  const chunks: Uint8Array[] = [];
  let total = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      check();
      if (done) break;
      total += value.length;
      if (total > maxBytes) throw new CorvelaFilesError("http", 413);
      chunks.push(value);
    }
  } catch (error) {
    void reader.cancel().catch(() => undefined);
    throw error;
  }
  const bytes = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

/** Checks that the bytes are the entry's version. */
export async function checkContent(bytes: Uint8Array, entry: RemoteEntry): Promise<void> {
  if (!isSha256Hex(entry.version) || (await sha256Hex(bytes)) !== entry.version.toLowerCase()) throw contractError();
}
