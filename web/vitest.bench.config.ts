// The page's benchmarks against the running cloud stand-in: the cloud tests' set-up, their own files.
import { defineConfig, type ViteUserConfig } from "vitest/config";
import cloudTestConfig from "./vitest.cloud.config.ts";

const cloudConfig = cloudTestConfig as ViteUserConfig;
export default defineConfig({ ...cloudConfig, test: { ...cloudConfig.test, include: ["src/**/*.cloud.bench.ts"] } });
