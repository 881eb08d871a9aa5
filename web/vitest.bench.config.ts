// The page's benchmarks against the running cloud stand-in: the cloud tests' set-up, their own files.
import { defineConfig } from "vitest/config";
import cloudConfig from "./vitest.cloud.config.ts";

export default defineConfig({ ...cloudConfig, test: { ...cloudConfig.test, include: ["src/**/*.cloud.bench.ts"] } });
