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
    },
  }),
);
