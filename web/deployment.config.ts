// Reads the deployment settings that the build bakes into the page. The native program reads the
// same file (CMake's TESSARO_DEPLOYMENT), so one file configures both halves of a deployment.
import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";

/** The settings of deployment.json that the page uses; the update key stays with the program. */
export interface PageDeployment {
  downloadSiteUrl: string;
  cloudDatabaseUrl: string;
  cloudClientKey: string;
  backendApiBase: string;
  /** A test deployment: plain http is allowed for loopback addresses. False when absent. */
  loopbackTesting: boolean;
}

const pageKeys = ["downloadSiteUrl", "cloudDatabaseUrl", "cloudClientKey", "backendApiBase"] as const;

const webFolder = dirname(fileURLToPath(import.meta.url));

/** The file named by TESSARO_DEPLOYMENT (relative to the working folder), else ../config/deployment.json. */
export function deploymentFile(env: NodeJS.ProcessEnv = process.env): string {
  const named = env.TESSARO_DEPLOYMENT;
  return named ? resolve(process.cwd(), named) : resolve(webFolder, "../config/deployment.json");
}

/** Reads and checks the file; a missing or non-text setting stops the build rather than ship a hole. */
export function readPageDeployment(file: string = deploymentFile()): PageDeployment {
  const parsed: unknown = JSON.parse(readFileSync(file, "utf8"));
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) {
    throw new Error(`${file}: the deployment settings must be a JSON object`);
  }
  const record = parsed as Record<string, unknown>;
  const settings: Partial<PageDeployment> = {};
  for (const key of pageKeys) {
    const value = record[key];
    if (typeof value !== "string") throw new Error(`${file}: "${key}" must be a text`);
    settings[key] = value;
  }
  const loopback = record.loopbackTesting ?? false;
  if (typeof loopback !== "boolean") throw new Error(`${file}: "loopbackTesting" must be true or false`);
  settings.loopbackTesting = loopback;
  return settings as PageDeployment;
}
