// The page's tests against the running cloud stand-in (tests/cloud). The stand-in's state file,
// named by TESSARO_CLOUD_STANDIN, gives its address and client key, which take the place of the
// deployment's for these tests, as a test deployment's would.
import { readFileSync } from "node:fs";
import { defineConfig, mergeConfig } from "vitest/config";
import { readPageDeployment, type PageDeployment } from "./deployment.config.ts";
import viteConfig from "./vite.config.ts";

function standinDeployment(): PageDeployment {
  const file = process.env.TESSARO_CLOUD_STANDIN;
  if (!file) {
    throw new Error("TESSARO_CLOUD_STANDIN names no file: start the cloud stand-in first (see tests/cloud/README.md)");
  }
  const state = JSON.parse(readFileSync(file, "utf8")) as { url: string; backendApiBase: string; clientKey: string };
  return {
    ...readPageDeployment(),
    cloudDatabaseUrl: state.url,
    backendApiBase: state.backendApiBase,
    cloudClientKey: state.clientKey,
    loopbackTesting: true,
  };
}

export default mergeConfig(
  viteConfig,
  defineConfig({
    define: {
      __TESSARO_DEPLOYMENT__: JSON.stringify(standinDeployment()),
    },
    test: {
      environment: "jsdom",
      include: ["src/**/*.cloud.test.{ts,tsx}"],
      setupFiles: ["src/cloud/testing/webViewFetch.ts", "src/cloud/testing/realtimeSocket.ts"],
      restoreMocks: true,
      // One stand-in serves every file: files run one after the other, each resetting it.
      fileParallelism: false,
    },
  }),
);
