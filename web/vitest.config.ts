import { configDefaults, defineConfig, mergeConfig } from "vitest/config";
import viteConfig from "./vite.config.ts";

export default mergeConfig(
  viteConfig,
  defineConfig({
    test: {
      environment: "jsdom",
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
