import { describe, expect, it } from "vitest";
import { insecureEndpointText, refusedCloudEndpoint } from "./cloudEndpoint";

describe("refusedCloudEndpoint", () => {
  it.each([
    // https is always fine
    ["https://nube.corvela.example", false, true],
    ["https://127.0.0.1:8443", false, true],
    // plain http only for a loopback address of a test deployment
    ["http://127.0.0.1:18432", true, true],
    ["http://127.8.9.10:1", true, true],
    ["http://localhost:18432", true, true],
    ["http://[::1]:18432", true, true],
    ["http://127.0.0.1:18432", false, false],
    ["http://nube.corvela.example", true, false],
    ["http://127.0.0.1.nip.example", true, false],
    ["http://10.0.0.1", true, false],
    // other schemes and no address at all
    ["ws://127.0.0.1:18432", true, false],
    ["ftp://nube.corvela.example", false, false],
    ["nube.corvela.example", false, false],
    ["", true, false],
  ])("%s (loopback testing %s): allowed %s", (address, loopbackTesting, allowed) => {
    expect(refusedCloudEndpoint(address, loopbackTesting)).toBe(allowed ? null : insecureEndpointText);
  });
});
