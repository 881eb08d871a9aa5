// The deployment settings, baked in at build time from the deployment file (see vite.config.ts).

declare const __TESSARO_DEPLOYMENT__: {
  downloadSiteUrl: string;
  cloudDatabaseUrl: string;
  cloudClientKey: string;
  backendApiBase: string;
  loopbackTesting: boolean;
};

/** Where users download the program. */
export const downloadSiteUrl: string = __TESSARO_DEPLOYMENT__.downloadSiteUrl;
/** The cloud database's address. */
export const cloudDatabaseUrl: string = __TESSARO_DEPLOYMENT__.cloudDatabaseUrl;
/** The cloud's public client key (meant to ship in the page; it grants only what the cloud's rules allow). */
export const cloudClientKey: string = __TESSARO_DEPLOYMENT__.cloudClientKey;
/** The base address of the program's own web services. */
export const backendApiBase: string = __TESSARO_DEPLOYMENT__.backendApiBase;
/** A test deployment, whose cloud may be plain http on a loopback address. */
export const loopbackTesting: boolean = __TESSARO_DEPLOYMENT__.loopbackTesting;
