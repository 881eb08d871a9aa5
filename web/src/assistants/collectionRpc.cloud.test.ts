import { describe, expect, it } from "vitest";
import type { CloudAccess } from "./cloudAccess";
import { CollectionError } from "./collectionItem";
import {
  addCollectionItem,
  deleteCollectionItem,
  editCollectionItem,
  fetchCollectionIdentity,
  listCollection,
} from "./collectionRpc";
import {
  cloudClient,
  requestLines,
  signedInTeacher,
  standin,
  teacher,
  useCollectionStandin,
} from "./testing/collectionStandin";

useCollectionStandin();

async function signedIn() {
  const ana = await signedInTeacher();
  await standin.clearRequests();
  return ana;
}

async function failure(work: Promise<unknown>): Promise<CollectionError> {
  const error = await work.then(
    () => null,
    (reason: unknown) => reason,
  );
  expect(error).toBeInstanceOf(CollectionError);
  return error as CollectionError;
}

describe("fetchCollectionIdentity", () => {
  it("answers the login's profile with an institution first", async () => {
    const { cloud, owner, authId } = await signedIn();
    // A later profile of the same login without an institution comes after it.
    await standin.addProfile({ authId, institutionId: null });
    expect(await fetchCollectionIdentity(cloud)).toEqual(owner);
    expect(await requestLines()).toEqual(["POST /rest/v1/rpc/tessaro_yo"]);
  });

  it("answers none for a login without a profile, and the cloud's refusal when signed out", async () => {
    await standin.addAccount({ email: "sin@perfil.edu", password: "clave" });
    const client = cloudClient();
    await client.auth.signInWithPassword({ email: "sin@perfil.edu", password: "clave" });
    const cloud: CloudAccess = async () => client;
    expect(await fetchCollectionIdentity(cloud)).toBeNull();
    await client.auth.signOut({ scope: "local" });
    expect((await failure(fetchCollectionIdentity(cloud))).code).toBe("42501");
  });
});

describe("the collection's procedures", () => {
  it("lists newest first, with every item of the owner and none of another", async () => {
    const { cloud, owner } = await signedIn();
    const other = await teacher("beto@escuela.edu");
    await standin.addCollectionItem({
      userId: other.teacherId,
      institutionId: other.institutionId,
      content: "de Beto",
    });
    const first = await standin.addCollectionItem({
      ...owner,
      content: "primera",
      createdAt: "2024-01-01T00:00:00Z",
      tags: ["a"],
    });
    const voice = await standin.addCollectionItem({
      ...owner,
      content: "dictada",
      durationMs: 65_400,
      isTask: true,
      createdAt: "2024-03-01T00:00:00Z",
    });
    const saved = await standin.addCollectionItem({
      ...owner,
      kind: "link",
      url: "https://ejemplo.org",
      summary: "Un sitio",
      createdAt: "2024-02-01T00:00:00Z",
    });

    const items = await listCollection(cloud, owner);
    expect(items.map((item) => item.id)).toEqual([voice, saved, first]);
    expect(items[0]).toMatchObject({ kind: "note", content: "dictada", duration_ms: 65_400, is_task: true, tags: [] });
    expect(items[1]).toMatchObject({ kind: "link", content: null, url: "https://ejemplo.org", summary: "Un sitio" });
    expect(items[2]?.tags).toEqual(["a"]);
  });

  it("adds a note and a link, trimmed, and answers each", async () => {
    const { cloud, owner } = await signedIn();
    const added = await addCollectionItem(cloud, "  Llevar mapas  \n", owner);
    expect(added).toMatchObject({ kind: "note", content: "Llevar mapas", url: null, tags: [] });
    const saved = await addCollectionItem(cloud, " https://ejemplo.org/guia ", owner);
    expect(saved).toMatchObject({ kind: "link", url: "https://ejemplo.org/guia" });
    expect((await listCollection(cloud, owner)).map((item) => item.id).sort()).toEqual([added!.id, saved!.id].sort());
  });

  it("adds to the profile without an institution when the owner has none", async () => {
    const { cloud, owner, authId } = await signedIn();
    const alone = await standin.addProfile({ authId, institutionId: null });
    const item = await addCollectionItem(cloud, "sin escuela", { userId: alone, institutionId: "" });
    expect(item).toMatchObject({ content: "sin escuela" });
    expect(await standin.rows("tessaro_items")).toEqual([
      expect.objectContaining({ user_id: alone, institution_id: null }),
    ]);
    expect(await listCollection(cloud, owner)).toEqual([]);
  });

  it.each<[string, string, string]>([
    ["a text of 20,001 letters", "x".repeat(20_001), "22001"],
    ["only blanks", " \n ", "22023"],
  ])("refuses %s with the cloud's code", async (_case, text, code) => {
    const { cloud, owner } = await signedIn();
    expect((await failure(addCollectionItem(cloud, text, owner))).code).toBe(code);
  });

  it("edits a note's text as typed and a link's title and address", async () => {
    const { cloud, owner } = await signedIn();
    const written = (await addCollectionItem(cloud, "antes", owner))!;
    expect(await editCollectionItem(cloud, written, "  después  ", "")).toMatchObject({
      id: written.id,
      content: "  después  ",
    });
    const saved = (await addCollectionItem(cloud, "https://ejemplo.org", owner))!;
    expect(await editCollectionItem(cloud, saved, "Guía", "https://ejemplo.org/guia")).toMatchObject({
      content: "Guía",
      url: "https://ejemplo.org/guia",
    });
    // An emptied title is kept as none.
    expect(await editCollectionItem(cloud, saved, "", "https://ejemplo.org/guia")).toMatchObject({ content: null });
  });

  it.each<[string, string, string]>([
    ["an emptied address, sent as none", "", "22023"],
    ["an address of another scheme", "ftp://ejemplo.org", "22023"],
  ])("refuses a link with %s", async (_case, url, code) => {
    const { cloud, owner } = await signedIn();
    const saved = (await addCollectionItem(cloud, "https://ejemplo.org", owner))!;
    expect((await failure(editCollectionItem(cloud, saved, "Guía", url))).code).toBe(code);
    expect(await standin.rows("tessaro_items")).toEqual([expect.objectContaining({ url: "https://ejemplo.org" })]);
  });

  it("refuses to edit an item deleted elsewhere with P0002, and deletes an item twice without error", async () => {
    const { cloud, owner } = await signedIn();
    const written = (await addCollectionItem(cloud, "nota", owner))!;
    await deleteCollectionItem(cloud, written.id);
    await deleteCollectionItem(cloud, written.id);
    expect(await standin.rows("tessaro_items")).toEqual([]);
    expect((await failure(editCollectionItem(cloud, written, "otra", ""))).code).toBe("P0002");
  });

  it("cannot touch another teacher's item", async () => {
    const { cloud } = await signedIn();
    const other = await teacher("beto@escuela.edu");
    const theirs = await standin.addCollectionItem({
      userId: other.teacherId,
      institutionId: other.institutionId,
      content: "de Beto",
    });
    expect((await failure(editCollectionItem(cloud, { id: theirs, kind: "note" }, "mía", ""))).code).toBe("P0002");
    await deleteCollectionItem(cloud, theirs);
    expect(await standin.rows("tessaro_items")).toEqual([expect.objectContaining({ id: theirs, content: "de Beto" })]);
  });

  it("reports a failure of the service with its message", async () => {
    const { cloud, owner } = await signedIn();
    await standin.fault({
      path: "/rest/v1/rpc/tessaro_listar",
      status: 503,
      body: { message: "en mantenimiento", code: "PGRST000" },
    });
    const error = await failure(listCollection(cloud, owner));
    expect({ message: error.message, code: error.code }).toEqual({ message: "en mantenimiento", code: "PGRST000" });
  });
});
