import { describe, expect, it, vi } from "vitest";
import {
  buildAccountSession,
  loadStoredSession,
  restoreSession,
  signIn,
  signOutAccount,
  storedSessionKey,
  storeSession,
  type AccountSession,
} from "./accountSession";
import { getCloudClient } from "./cloudClient";
import { authStorageKey, codeVerifierKey } from "./cloudSettings";
import { pageSecretStorage } from "./secretStorage";
import { goOffline, requestLines, standin, teacher, useStandin } from "./testing/standin";

useStandin();

const noProfile = "Tu cuenta no tiene un perfil de Corvela configurado.";

async function currentLogin() {
  return (await (await getCloudClient()).auth.getSession()).data.session;
}

function localStorageTexts(): string[] {
  return Array.from({ length: localStorage.length }, (_, i) => localStorage.getItem(localStorage.key(i)!) ?? "");
}

// The real timer, kept for waits on the network while a test fakes setTimeout.
const realSetTimeout = globalThis.setTimeout;
const letNetworkRun = () => new Promise((done) => realSetTimeout(done, 2));

// Polls `check` on real time while setTimeout may be faked.
async function until(check: () => Promise<boolean>, what: string): Promise<void> {
  const end = Date.now() + 5000;
  while (!(await check())) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await letNetworkRun();
  }
}

async function profileQueries(): Promise<number> {
  return (await requestLines()).filter((line) => line === "GET /rest/v1/rq_users").length;
}

describe("signIn", () => {
  it("builds the account from the login's first profile row and keeps no token in local storage", async () => {
    const ana = await teacher("ana@escuela.edu", { institutionName: "Escuela 12" });
    // A second row of the same login, created earlier, in another institution: it is the one used.
    const first = await standin.addInstitution({ name: "Liceo 3" });
    const earliest = await standin.addProfile({
      authId: ana.authId,
      institutionId: first,
      name: "Ana Pérez",
      email: "ana@liceo.edu",
      role: "coordinator",
      photo: "https://fotos.example/ana.png",
      createdAt: "2020-01-01T00:00:00Z",
    });

    const result = await signIn(ana.email, ana.password);

    const login = await currentLogin();
    expect(result).toEqual({
      ok: true,
      message: "Sesión iniciada",
      session: {
        teacherId: earliest,
        institutionId: first,
        institutionName: "Liceo 3",
        name: "Ana Pérez",
        email: "ana@liceo.edu",
        role: "coordinator",
        photo: "https://fotos.example/ana.png",
        authId: ana.authId,
      },
    });
    expect(JSON.parse(localStorage.getItem(storedSessionKey)!)).toStrictEqual(result.session);
    expect(loadStoredSession()).toStrictEqual(result.session);
    for (const text of localStorageTexts()) {
      expect(text).not.toContain(login!.access_token);
      expect(text).not.toContain(login!.refresh_token);
    }
    expect(await pageSecretStorage().get(authStorageKey)).toContain(login!.refresh_token);
  });

  it.each([
    ["a profile without an institution", { institutionId: null }, noProfile],
    ["a login without a profile row", null, noProfile],
  ])("refuses %s", async (_case, profile, message) => {
    if (profile === null) await standin.addAccount({ email: "ana@escuela.edu", password: "clave" });
    else await standin.addTeacher({ email: "ana@escuela.edu", password: "clave", ...profile });
    expect(await signIn("ana@escuela.edu", "clave")).toEqual({ ok: false, message });
    // An answer without an error is final: the query was not repeated.
    expect(await profileQueries()).toBe(1);
    expect(localStorage.getItem(storedSessionKey)).toBeNull();
  });

  it("fills an empty role, photo and name with their defaults", async () => {
    const ana = await teacher("ana@escuela.edu", { role: null, photo: "", name: null, profileEmail: null });
    const { session } = await signIn(ana.email, ana.password);
    expect(session).toMatchObject({ role: "operational", photo: null, name: "", email: "" });
  });

  it.each<[string, () => Promise<unknown>, string]>([
    ["a wrong password", async () => {}, "Correo o contraseña incorrectos."],
    ["the cloud out of reach", () => standin.down(), "Sin conexión a internet."],
    ["a dropped connection", () => standin.fault({ path: "/auth/v1/token", drop: true }), "Sin conexión a internet."],
    [
      "the service's own refusal",
      () =>
        standin.fault({
          path: "/auth/v1/token",
          status: 400,
          body: { code: "email_not_confirmed", message: "Email not confirmed" },
          headers: { "X-Supabase-Api-Version": "2024-01-01" },
        }),
      "Email not confirmed",
    ],
  ])("answers %s with its text", async (_case, arrange, message) => {
    const ana = await teacher();
    await arrange();
    expect(await signIn(ana.email, `${ana.password}-mal`)).toEqual({ ok: false, message });
    expect(localStorage.getItem(storedSessionKey)).toBeNull();
  });

  it("makes no request while offline", async () => {
    const ana = await teacher();
    goOffline();
    expect(await signIn(ana.email, ana.password)).toEqual({ ok: false, message: "Sin conexión a internet." });
    expect(await requestLines()).toEqual([]);
  });

  it("signs the earlier login out before signing in again", async () => {
    const ana = await teacher("ana@escuela.edu");
    const beto = await teacher("beto@escuela.edu", { name: "Beto" });
    await signIn(ana.email, ana.password);
    const anaLogin = await currentLogin();
    await standin.clearRequests();
    const result = await signIn(beto.email, beto.password);
    expect(result.session?.teacherId).toBe(beto.teacherId);
    expect((await requestLines()).slice(0, 2)).toEqual(["POST /auth/v1/logout", "POST /auth/v1/token"]);
    // Ana's login is over at the service too.
    const refreshed = await fetch(`${standin.state.url}/auth/v1/token?grant_type=refresh_token`, {
      method: "POST",
      headers: { apikey: standin.state.clientKey, "content-type": "application/json" },
      body: JSON.stringify({ refresh_token: anaLogin!.refresh_token }),
    });
    expect(refreshed.status).toBe(400);
  });
});

describe("the profile query", () => {
  it("is tried four times, 500, 1,000 and 2,000 ms apart, while it answers errors", async () => {
    const ana = await teacher();
    await signIn(ana.email, ana.password);
    await standin.clearRequests();
    await standin.fault({ path: "/rest/v1/rq_users", status: 500, body: { message: "la base no responde" } });
    const storedBefore = localStorage.getItem(storedSessionKey);
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });

    const built = buildAccountSession(ana.authId);
    for (const [attempt, delay] of [
      [1, 500],
      [2, 1000],
      [3, 2000],
    ] as const) {
      await until(async () => (await profileQueries()) === attempt && vi.getTimerCount() > 0, `query ${attempt}`);
      await vi.advanceTimersByTimeAsync(delay - 1);
      expect(await profileQueries()).toBe(attempt);
      await vi.advanceTimersByTimeAsync(1);
    }
    await until(async () => (await profileQueries()) === 4, "query 4");
    await expect(built).resolves.toBeNull();
    await vi.advanceTimersByTimeAsync(10000);
    expect(await profileQueries()).toBe(4);
    expect(localStorage.getItem(storedSessionKey)).toBe(storedBefore);
  });
});

describe("restoreSession", () => {
  it("answers the stored record while offline, without a request, even for an expired token", async () => {
    await standin.setAccessTokenSeconds(1);
    const ana = await teacher();
    await signIn(ana.email, ana.password);
    const stored = localStorage.getItem(storedSessionKey);
    await standin.clearRequests();
    goOffline();
    expect(await restoreSession()).toEqual(loadStoredSession());
    expect(loadStoredSession()).not.toBeNull();
    expect(localStorage.getItem(storedSessionKey)).toBe(stored);
    expect(await requestLines()).toEqual([]);
  });

  it("builds the record of the current login online, refreshing an expired token first", async () => {
    await standin.setAccessTokenSeconds(1);
    const ana = await teacher();
    const signedIn = (await signIn(ana.email, ana.password)).session!;
    await standin.setAccessTokenSeconds(3600);
    await standin.clearRequests();
    const tokenBefore = (await pageSecretStorage().get(authStorageKey))!;
    const restored = await restoreSession();
    expect((await standin.requests()).map((request) => `${request.method} ${request.path}`)).toEqual([
      "POST /auth/v1/token?grant_type=refresh_token",
      expect.stringMatching(/^GET \/rest\/v1\/rq_users\?/),
    ]);
    expect(restored).toStrictEqual(signedIn);
    // The refreshed login is the one the client keeps.
    expect(await pageSecretStorage().get(authStorageKey)).not.toBe(tokenBefore);
    expect(await pageSecretStorage().get(authStorageKey)).toContain((await currentLogin())!.access_token);
  });

  it("removes the stored record when the client holds no login", async () => {
    const record: AccountSession = {
      teacherId: "t",
      institutionId: "i",
      institutionName: "",
      name: "",
      email: "",
      role: "operational",
      photo: null,
      authId: "a",
    };
    storeSession(record);
    expect(await restoreSession()).toBeNull();
    expect(localStorage.getItem(storedSessionKey)).toBeNull();
  });

  it("keeps the stored record when the login cannot be refreshed because the cloud is out of reach", async () => {
    await standin.setAccessTokenSeconds(1);
    const ana = await teacher();
    await signIn(ana.email, ana.password);
    const stored = localStorage.getItem(storedSessionKey);
    await standin.down();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    let answer: AccountSession | null | undefined;
    void restoreSession().then((value) => (answer = value));
    // The library tries the refresh again with growing pauses before it gives up.
    for (let round = 0; answer === undefined && round < 200; round += 1) {
      await vi.advanceTimersByTimeAsync(1000);
      await letNetworkRun();
    }
    expect(answer).toBeNull();
    expect(localStorage.getItem(storedSessionKey)).toBe(stored);
  });
});

describe("signOutAccount", () => {
  it("ends the login at the service and forgets it", async () => {
    const ana = await teacher();
    await signIn(ana.email, ana.password);
    await standin.clearRequests();
    await signOutAccount();
    expect(await requestLines()).toEqual(["POST /auth/v1/logout"]);
    expect(await currentLogin()).toBeNull();
    expect(localStorage.getItem(storedSessionKey)).toBeNull();
  });

  it("forgets the login even when the service cannot be reached", async () => {
    const ana = await teacher();
    await signIn(ana.email, ana.password);
    await pageSecretStorage().set(codeVerifierKey, "verificador");
    await standin.down();
    await signOutAccount();
    expect(await pageSecretStorage().get(authStorageKey)).toBeNull();
    expect(await pageSecretStorage().get(codeVerifierKey)).toBeNull();
    expect(localStorage.getItem(storedSessionKey)).toBeNull();
  });
});
