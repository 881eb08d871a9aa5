import { describe, expect, it } from "vitest";
import { signIn } from "./accountSession";
import { readMentionRows } from "./mentionRows";
import { goOffline, requestLines, standin, teacher, useStandin } from "./testing/standin";

useStandin();

/**
 * Ana signed in, with colleagues in her institution (one of them disabled), a second profile of
 * her own with a colleague in another institution, and a user of a third she does not belong to.
 */
async function anaAndColleagues() {
  const ana = await teacher("ana@escuela.edu", { avatarColor: "#1f9d63" });
  const beto = await standin.addProfile({
    institutionId: ana.institutionId,
    name: "Beto",
    email: "beto@escuela.edu",
    role: "director",
    photo: "https://fotos.example/beto.png",
  });
  await standin.addProfile({
    institutionId: ana.institutionId,
    name: "Carla",
    email: "carla@escuela.edu",
    enabled: false,
  });
  const second = await standin.addInstitution({ name: "Escuela nocturna" });
  await standin.addProfile({ authId: ana.authId, institutionId: second, name: "Ana", email: "ana@escuela.edu" });
  await standin.addProfile({ institutionId: second, name: "Eva", email: "eva@nocturna.edu" });
  const other = await standin.addTeacher({ email: "dora@otra.edu", password: "otra clave", name: "Dora" });
  await signIn(ana.email, ana.password);
  await standin.clearRequests();
  return { ana, beto, other };
}

describe("readMentionRows", () => {
  it("answers the enabled users of the one institution with the mention columns", async () => {
    const { ana, beto } = await anaAndColleagues();

    const rows = await readMentionRows(ana.institutionId!);

    expect(rows).toEqual(
      expect.arrayContaining([
        {
          id: ana.teacherId,
          name: "Ana",
          email: "ana@escuela.edu",
          photo: null,
          avatar_color: "#1f9d63",
          role: "teacher",
        },
        {
          id: beto,
          name: "Beto",
          email: "beto@escuela.edu",
          photo: "https://fotos.example/beto.png",
          avatar_color: null,
          role: "director",
        },
      ]),
    );
    expect(rows).toHaveLength(2);
  });

  it("answers no rows of an institution the login does not belong to", async () => {
    const { other } = await anaAndColleagues();
    expect(await readMentionRows(other.institutionId!)).toEqual([]);
  });

  it("answers null when the cloud answers an error", async () => {
    const { ana } = await anaAndColleagues();
    await standin.fault({ path: "/rest/v1/rq_users", status: 400, body: { message: "consulta rechazada" }, times: 1 });
    expect(await readMentionRows(ana.institutionId!)).toBeNull();
  });

  it("sends nothing while offline", async () => {
    const { ana } = await anaAndColleagues();
    goOffline();
    expect(await readMentionRows(ana.institutionId!)).toBeNull();
    expect(await requestLines()).toEqual([]);
  });
});
