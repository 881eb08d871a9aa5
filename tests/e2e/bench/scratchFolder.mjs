// Removing a run's scratch folder: a web process may still be writing its caches for a moment
// after the browser has gone, so the removal is retried, and a failure is only reported.
import { rm } from 'node:fs/promises';

export async function removeScratch(folder) {
  try {
    await rm(folder, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  } catch (error) {
    console.error(`could not remove ${folder}: ${error.message}`);
  }
}
