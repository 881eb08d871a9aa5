// Setup of the tests against the cloud stand-in: the page runs in WebKit, whose fetch rejects a
// request that met no server with a TypeError "Load failed"; Node's says "fetch failed". The page
// reads that text (`explainAuthError`), so here fetch fails as the web view does.
const nodeFetch = globalThis.fetch;

globalThis.fetch = async (input: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
  try {
    return await nodeFetch(input, init);
  } catch (error) {
    if (error instanceof TypeError && error.message === "fetch failed") throw new TypeError("Load failed", { cause: error });
    throw error;
  }
};
