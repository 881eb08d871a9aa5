import { defineConfig } from "vite";
import { readPageDeployment } from "./deployment.config.ts";

export default defineConfig({
  // Relative asset addresses: the program serves dist/ from its own URI scheme.
  base: "./",
  define: {
    __TESSARO_DEPLOYMENT__: JSON.stringify(readPageDeployment()),
  },
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    // Images stay files: the program embeds each one as an entry of its own.
    assetsInlineLimit: 0,
  },
  server: {
    host: "127.0.0.1",
    port: 1430,
    strictPort: true,
  },
});
