// Builds the page's side of the mirror benchmark in the real program (tests/e2e/bench-mirror.mjs)
// as one script, with the deployment the test build of the program has (TESSARO_DEPLOYMENT).
import { resolve } from "node:path";
import { defineConfig } from "vite";
import { readPageDeployment } from "./deployment.config.ts";

export default defineConfig({
  define: {
    __TESSARO_DEPLOYMENT__: JSON.stringify(readPageDeployment()),
  },
  logLevel: "warn",
  build: {
    outDir: resolve(import.meta.dirname, "..", "build-bench", "mirror-pass"),
    emptyOutDir: true,
    lib: {
      entry: resolve(import.meta.dirname, "src", "cloud", "mirrorAgainstCloud", "inProgram.bench.ts"),
      formats: ["iife"],
      name: "mirrorPassBench",
      fileName: () => "mirror-pass.js",
    },
  },
});
