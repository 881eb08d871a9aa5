import { readFileSync } from "node:fs";
import { defineConfig } from "vite";
import { readPageDeployment } from "./deployment.config.ts";

// The program's version has one source, "version" in config/app.json (CMake reads it for the
// native side). The page gets it as __TESSARO_VERSION__, and package.json must say the same.
function readAppVersion(): string {
  const read = (path: string): unknown => JSON.parse(readFileSync(new URL(path, import.meta.url), "utf8"));
  const version = (read("../config/app.json") as { version?: unknown }).version;
  if (typeof version !== "string") throw new Error('config/app.json: "version" must be a text');
  const packageVersion = (read("./package.json") as { version?: unknown }).version;
  if (packageVersion !== version) {
    throw new Error(`web/package.json has version ${String(packageVersion)}; config/app.json, its source, has ${version}`);
  }
  return version;
}

export default defineConfig({
  // Relative asset addresses: the program serves dist/ from its own URI scheme.
  base: "./",
  define: {
    __TESSARO_DEPLOYMENT__: JSON.stringify(readPageDeployment()),
    __TESSARO_VERSION__: JSON.stringify(readAppVersion()),
  },
  build: {
    outDir: "../dist",
    emptyOutDir: true,
  },
  server: {
    host: "127.0.0.1",
    port: 1430,
    strictPort: true,
  },
});
