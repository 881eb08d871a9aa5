import { describe, expect, it } from "vitest";
import deploymentFile from "../../../config/deployment.json";
import { backendApiBase, cloudClientKey, cloudDatabaseUrl, downloadSiteUrl, loopbackTesting } from "./deployment";

// Run without TESSARO_DEPLOYMENT, the build reads the repository's deployment file.
describe("deployment settings", () => {
  it("are the deployment file's values, baked in by the build", () => {
    expect({ downloadSiteUrl, cloudDatabaseUrl, cloudClientKey, backendApiBase, loopbackTesting }).toEqual({
      downloadSiteUrl: deploymentFile.downloadSiteUrl,
      cloudDatabaseUrl: deploymentFile.cloudDatabaseUrl,
      cloudClientKey: deploymentFile.cloudClientKey,
      backendApiBase: deploymentFile.backendApiBase,
      // The repository's deployment is a real one: it has no "loopbackTesting".
      loopbackTesting: false,
    });
  });
});
