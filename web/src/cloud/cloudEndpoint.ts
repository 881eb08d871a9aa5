// Which cloud addresses the page talks to: https only, except a loopback address in a test
// deployment, which may be plain http (the local stand-in of the cloud).

/** The text a refused cloud address is reported with. */
export const insecureEndpointText = "La dirección de la nube no es segura: tiene que empezar con https://.";

function isLoopbackHost(hostname: string): boolean {
  // The URL parser gives IPv4 addresses in dotted form and IPv6 ones in brackets.
  return hostname === "localhost" || hostname === "[::1]" || /^127(\.\d{1,3}){3}$/.test(hostname);
}

/** Null when the page may use `address` for the cloud, else the reason it may not. */
export function refusedCloudEndpoint(address: string, loopbackTesting: boolean): string | null {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return insecureEndpointText;
  }
  if (url.protocol === "https:") return null;
  if (url.protocol === "http:" && loopbackTesting && isLoopbackHost(url.hostname)) return null;
  return insecureEndpointText;
}
