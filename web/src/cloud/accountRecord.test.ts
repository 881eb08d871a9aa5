// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import {
  accountFromProfile,
  loadStoredSession,
  storedSessionKey,
  storeSession,
  type AccountSession,
  type ProfileRow,
} from "./accountRecord";

const row: ProfileRow = {
  id: "t-1",
  institution_id: "i-1",
  name: "Ana",
  email: "ana@escuela.edu",
  role: "teacher",
  photo: "https://fotos.example/ana.png",
  rq_institutions: { name: "Escuela 12" },
};

const record: AccountSession = accountFromProfile(row, "a-1");

describe("accountFromProfile", () => {
  it.each<[string, Partial<ProfileRow>, Partial<AccountSession>]>([
    [
      "a full row",
      {},
      { institutionId: "i-1", institutionName: "Escuela 12", name: "Ana", role: "teacher", photo: row.photo },
    ],
    [
      "empty fields",
      { institution_id: null, name: "", email: null, role: "", photo: "", rq_institutions: null },
      { institutionId: "", institutionName: "", name: "", email: "", role: "operational", photo: null },
    ],
    ["a joined institution given as a list", { rq_institutions: [{ name: "Liceo" }] }, { institutionName: "Liceo" }],
    ["a joined institution without a name", { rq_institutions: { name: null } }, { institutionName: "" }],
  ])("reads %s", (_case, changes, expected) => {
    expect(accountFromProfile({ ...row, ...changes }, "a-1")).toMatchObject({
      teacherId: "t-1",
      authId: "a-1",
      ...expected,
    });
  });
});

describe("the stored record", () => {
  beforeEach(() => localStorage.clear());

  it("is stored as its JSON text and read back as it was", () => {
    storeSession(record);
    expect(JSON.parse(localStorage.getItem(storedSessionKey)!)).toStrictEqual(record);
    expect(loadStoredSession()).toStrictEqual(record);
    storeSession(null);
    expect(localStorage.getItem(storedSessionKey)).toBeNull();
  });

  it("drops the access token that a record of an earlier version still carries", () => {
    localStorage.setItem(storedSessionKey, JSON.stringify({ ...record, accessToken: "eyJ.viejo.token" }));
    expect(loadStoredSession()).toStrictEqual(record);
  });

  it.each(["no es JSON", "{", "null", "5", "[1]"])("reads %j as no record", (text) => {
    localStorage.setItem(storedSessionKey, text);
    expect(loadStoredSession()).toBeNull();
  });

  it("ignores a storage that refuses to be read or written", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(loadStoredSession()).toBeNull();
    expect(() => storeSession(record)).not.toThrow();
  });
});
