import { configDefaults, defineConfig, mergeConfig } from "vitest/config";
import viteConfig from "./vite.config.ts";

export default mergeConfig(
  viteConfig,
  defineConfig({
    test: {
      // Node by default: starting jsdom costs most of a second a file, and most files never touch a
      // page. A file that needs one (rendering, an editor view, window, document, localStorage)
      // says so in its first line, `// @vitest-environment jsdom`; without it, its first use of
      // those fails with "ReferenceError: document is not defined" instead of passing.
      environment: "node",
      include: ["src/**/*.test.{ts,tsx}"],
      // Tests against the cloud stand-in run apart: vitest.cloud.config.ts.
      exclude: [...configDefaults.exclude, "src/**/*.cloud.test.{ts,tsx}"],
      restoreMocks: true,
      // A timeout here only catches a hang. The tests that mount the frame with its editor take
      // well under a second alone and several seconds on a busy machine; no test measures speed.
      testTimeout: 20_000,
    },
  }),
);
