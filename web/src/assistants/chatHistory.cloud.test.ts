import { describe, expect, it } from "vitest";
import { loadChatHistory as loadFrom, saveChatMessage as saveTo } from "./chatHistory";
import type { CloudAccess } from "./cloudAccess";
import { CollectionError, type CollectionIdentity } from "./collectionItem";
import { signedInTeacher, standin, teacher, useCollectionStandin } from "./testing/collectionStandin";

useCollectionStandin();

let cloud: CloudAccess;
let authId: string;
const loadChatHistory = (owner: CollectionIdentity) => loadFrom(cloud, owner);
const saveChatMessage = (owner: CollectionIdentity, role: "user" | "assistant", content: string) =>
  saveTo(cloud, owner, role, content);

async function signedIn(): Promise<CollectionIdentity> {
  const ana = await signedInTeacher();
  cloud = ana.cloud;
  authId = ana.authId;
  return ana.owner;
}

describe("the chat's conversation", () => {
  it("reads the owner's messages of the institution oldest first, only those of the person and the assistant", async () => {
    const owner = await signedIn();
    const other = await teacher("beto@escuela.edu");
    const elsewhere = await standin.addInstitution({ name: "Otra" });
    const second = await standin.addProfile({ authId, institutionId: elsewhere });
    const mine = { teacherId: owner.userId, institutionId: owner.institutionId };
    await standin.addChatMessage({
      ...mine,
      role: "assistant",
      content: "respuesta",
      createdAt: "2024-01-01T10:01:00Z",
    });
    await standin.addChatMessage({ ...mine, role: "user", content: "pregunta", createdAt: "2024-01-01T10:00:00Z" });
    await standin.addChatMessage({
      ...mine,
      role: "system",
      content: "no se muestra",
      createdAt: "2024-01-01T10:02:00Z",
    });
    await standin.addChatMessage({
      teacherId: second,
      institutionId: elsewhere,
      role: "user",
      content: "de la otra escuela",
    });
    await standin.addChatMessage({
      teacherId: other.teacherId,
      institutionId: other.institutionId,
      role: "user",
      content: "de Beto",
    });

    const messages = await loadChatHistory(owner);
    expect(messages.map((message) => [message.role, message.content])).toEqual([
      ["user", "pregunta"],
      ["assistant", "respuesta"],
    ]);
    expect(Object.keys(messages[0]!).sort()).toEqual(["content", "created_at", "id", "role"]);
  });

  it("stores a message that the cloud gives an id and a time", async () => {
    const owner = await signedIn();
    await saveChatMessage(owner, "user", "¿Qué tengo mañana?");
    await saveChatMessage(owner, "assistant", "Una reunión");
    expect(await standin.rows("notes_chat_messages")).toEqual([
      expect.objectContaining({
        teacher_id: owner.userId,
        institution_id: owner.institutionId,
        role: "user",
        content: "¿Qué tengo mañana?",
      }),
      expect.objectContaining({ role: "assistant", content: "Una reunión" }),
    ]);
    const [first] = await loadChatHistory(owner);
    expect(first).toMatchObject({ id: expect.any(String), created_at: expect.any(String) });
  });

  it("keeps a profile without an institution apart", async () => {
    const owner = await signedIn();
    const alone: CollectionIdentity = {
      userId: await standin.addProfile({ authId, institutionId: null }),
      institutionId: "",
    };
    await saveChatMessage(alone, "user", "sin escuela");
    await saveChatMessage(owner, "user", "con escuela");
    expect((await loadChatHistory(alone)).map((message) => message.content)).toEqual(["sin escuela"]);
    expect((await loadChatHistory(owner)).map((message) => message.content)).toEqual(["con escuela"]);
  });

  it("refuses to store in another teacher's conversation", async () => {
    await signedIn();
    const other = await teacher("beto@escuela.edu");
    const error = await saveChatMessage(
      { userId: other.teacherId, institutionId: other.institutionId! },
      "user",
      "x",
    ).catch((reason: unknown) => reason);
    expect(error).toBeInstanceOf(CollectionError);
    expect((error as CollectionError).code).toBe("42501");
    expect(await standin.rows("notes_chat_messages")).toEqual([]);
  });
});
