// Setup of the tests against the cloud stand-in: the page runs in WebKit, whose fetch rejects a
// request that met no server with a TypeError "Load failed"; Node's says "fetch failed". The page
// reads that text (`explainAuthError`), so here fetch fails as the web view does.
//
// The web view's fetch also sends the page's own multipart bodies. Here the page's FormData and
// Blob are jsdom's, whose bytes Node's fetch cannot read (such a body never finishes sending), so
// they are copied into Node's own FormData first.
const nodeFetch = globalThis.fetch;
// jsdom replaced the global FormData and Blob; Node's are the classes of what its Response reads.
const NodeFormData = (
  await new Response("", { headers: { "content-type": "application/x-www-form-urlencoded" } }).formData()
).constructor as typeof FormData;
const NodeBlob = (await new Response("").blob()).constructor as typeof Blob;

async function sendableBody(body: RequestInit["body"]): Promise<RequestInit["body"]> {
  if (!(body instanceof FormData)) return body;
  const form = new NodeFormData();
  for (const [name, value] of body.entries()) {
    if (typeof value === "string") form.append(name, value);
    else form.append(name, new NodeBlob([await value.arrayBuffer()], { type: value.type }), value.name);
  }
  return form;
}

globalThis.fetch = async (input: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
  try {
    return await nodeFetch(input, init?.body ? { ...init, body: await sendableBody(init.body) } : init);
  } catch (error) {
    if (error instanceof TypeError && error.message === "fetch failed")
      throw new TypeError("Load failed", { cause: error });
    throw error;
  }
};

export {};
