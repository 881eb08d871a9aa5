// The bytes of the cloud's files, on disk in the stand-in's folder, one file per content named by
// its SHA-256 digest. Rows of rq_files name the content by that digest, so two files with equal
// bytes share one copy and a write never changes the bytes another row points to.
import { createHash, randomBytes } from 'node:crypto';
import { createReadStream } from 'node:fs';
import { mkdir, rename, rm, stat, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

const digestPattern = /^[0-9a-f]{64}$/;

/** The lower-case hexadecimal SHA-256 digest of `bytes`. */
export function sha256Hex(bytes) {
  return createHash('sha256').update(bytes).digest('hex');
}

export class ContentStore {
  #folder;

  constructor(folder) {
    this.#folder = folder;
  }

  async open() {
    await mkdir(this.#folder, { recursive: true, mode: 0o700 });
  }

  /** Keeps `bytes`; answers their digest. Written whole and renamed, so no reader sees a part. */
  async put(bytes) {
    const digest = sha256Hex(bytes);
    const partial = join(this.#folder, `.${digest}.${randomBytes(6).toString('hex')}`);
    await writeFile(partial, bytes, { mode: 0o600 });
    await rename(partial, join(this.#folder, digest));
    return digest;
  }

  /** The size of the content with this digest, or null when there is none. */
  async size(digest) {
    if (typeof digest !== 'string' || !digestPattern.test(digest)) return null;
    try {
      return (await stat(join(this.#folder, digest))).size;
    } catch (error) {
      if (error.code === 'ENOENT') return null;
      throw error;
    }
  }

  /** A stream of the content with this digest (which must exist). */
  read(digest) {
    if (!digestPattern.test(digest)) throw new Error('not a content digest');
    return createReadStream(join(this.#folder, digest));
  }

  /** Forgets every content. */
  async clear() {
    await rm(this.#folder, { recursive: true, force: true });
    await this.open();
  }
}
