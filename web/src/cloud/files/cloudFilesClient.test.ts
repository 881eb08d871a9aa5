import { describe, expect, it, vi } from "vitest";
import { defaultCloudFilesConfig } from "./cloudFilesConfig";
import { createCloudFilesClient } from "./cloudFilesClient";
import type { FilesAccount } from "./filesAccess";
import type { TimeLimitSettings } from "./timeLimits";
import { ignoredCloudEntryNotice, ignoredEntryNotice } from "./sessionRemote";
import { tooDeepNotice } from "../mirror/mirrorNotices";
import { fakeFetch, type RecordedAnswer } from "./testing/fakeFetch";
import { FakeTables, type Row } from "./testing/fakeTables";
import {
  conflictAnswer,
  contentAnswer,
  digests,
  fileReplacedAnswer,
  fileRow,
  fileUploadedAnswer,
  folderCreatedAnswer,
  folderRow,
  noContentAnswer,
  recordedAccount,
  recordedToken,
  rootCreatedAnswer,
  rootLookupAnswer,
  rootLookupMissing,
  storageFullAnswer,
} from "./testing/recordedAnswers";

const base = "https://api.corvela.example";
const text = (value: string) => new TextEncoder().encode(value);
const signal = new AbortController().signal;
const failsWith = (code: string, status = 0) => expect.objectContaining({ name: "CorvelaFilesError", code, status });

interface SetUp {
  folders?: Row[];
  files?: Row[];
  answers?: Record<string, RecordedAnswer | RecordedAnswer[]>;
  pageSize?: number;
  maxFileBytes?: number;
  timeLimits?: TimeLimitSettings;
}

function setUp({ folders, files, answers, pageSize, maxFileBytes, timeLimits }: SetUp = {}) {
  const tables = new FakeTables();
  tables.tables.rq_folders = folders ?? [folderRow("f-root", "Corvela-Tessaro", null)];
  tables.tables.rq_files = files ?? [];
  tables.login = { access_token: recordedToken, user: { id: recordedAccount.authId } };
  const http = fakeFetch();
  http.answers.set("GET /workspace/archivos/carpetas/raiz-de-notas", rootLookupAnswer);
  for (const [key, answer] of Object.entries(answers ?? {})) http.answers.set(key, answer);
  const account: FilesAccount = {
    teacherId: recordedAccount.teacherId,
    institutionId: recordedAccount.institutionId,
    authId: recordedAccount.authId,
  };
  const world = {
    session: account as FilesAccount | null,
    online: true,
    ignored: [] as string[],
    notices: [] as string[],
  };
  const client = createCloudFilesClient(
    account,
    { ...defaultCloudFilesConfig, baseUrl: `${base}/v1/` },
    {
      getCorvelaSession: () => world.session,
      getSupabase: () => tables,
      fetch: http.fetch,
      isOnline: () => world.online,
      onIgnored: (ignored, kind) => {
        world.ignored.push(ignored);
        world.notices.push(ignoredEntryNotice(ignored, kind));
      },
      ...(pageSize !== undefined ? { pageSize } : {}),
      ...(maxFileBytes !== undefined ? { maxFileBytes } : {}),
      ...(timeLimits !== undefined ? { timeLimits } : {}),
    },
  );
  // Every request but the root lookup that each listing of a current root makes.
  const requests = () =>
    http.sent
      .map((request) => `${request.method} ${request.path}`)
      .filter((request) => request !== "GET /workspace/archivos/carpetas/raiz-de-notas");
  return { client, tables, http, world, requests };
}

describe("list", () => {
  it("lists the tree below the notes root with paths, times and versions", async () => {
    const { client, world } = setUp({
      folders: [
        folderRow("f-root", "Corvela-Tessaro", null),
        folderRow("f-clases", "Clases", "f-root"),
        folderRow("f-u1", "Unidad 1", "f-clases"),
        folderRow("f-otra", "Otra raíz", null),
      ],
      files: [
        fileRow("a-plan", "Plan.md", "f-u1", digests.plan.toUpperCase()),
        fileRow("a-casa", "Casa.md", "f-root", digests.casa),
        fileRow("a-fuera", "x.md", "f-otra", digests.hola),
      ],
    });
    expect(await client.list(signal)).toEqual([
      {
        id: "a-casa",
        path: "Casa.md",
        kind: "file",
        mtime: Date.UTC(2024, 4, 2, 14, 3, 11, 120),
        version: digests.casa,
      },
      { id: "f-clases", path: "Clases", kind: "folder", mtime: 0, version: "" },
      { id: "f-u1", path: "Clases/Unidad 1", kind: "folder", mtime: 0, version: "" },
      {
        id: "a-plan",
        path: "Clases/Unidad 1/Plan.md",
        kind: "file",
        mtime: Date.UTC(2024, 4, 2, 14, 3, 11, 120),
        version: digests.plan,
      },
    ]);
    expect(world.ignored).toEqual([]);
  });

  it("queries the account's rows with both headers, by key, without the library's retry", async () => {
    const { client, tables } = setUp({
      files: [fileRow("a1", "a.md", "f-root", digests.plan), fileRow("a2", "b.md", "f-root", digests.plan)],
    });
    await client.list(signal);
    const [folders, files] = tables.queries;
    expect(folders).toMatchObject({
      table: "rq_folders",
      select: "id,name,parent_id",
      eq: [
        ["institution_id", recordedAccount.institutionId],
        ["scope", "personal"],
        ["user_id", recordedAccount.teacherId],
      ],
      order: "id",
      limit: 250,
      retry: false,
      headers: { Authorization: `Bearer ${recordedToken}`, "x-corvela-institution-id": recordedAccount.institutionId },
    });
    expect(folders?.signal).toBeInstanceOf(AbortSignal);
    expect(files).toMatchObject({
      table: "rq_files",
      select: "id,name,folder_id,updated_at,sha256",
      eq: [
        ["institution_id", recordedAccount.institutionId],
        ["category", "personal"],
        ["created_by", recordedAccount.teacherId],
      ],
    });
  });

  it("pages by key, so rows that change between pages are neither skipped nor repeated", async () => {
    const files = ["a1", "a2", "a3", "a4", "a5"].map((id) => fileRow(id, `${id}.md`, "f-root", digests.plan));
    const { client, tables } = setUp({ files, pageSize: 2 });
    // After the first page of files, the first file is deleted and a new one is added.
    tables.beforeAnswer = (query) => {
      const filePages = tables.queries.filter((done) => done.table === "rq_files").length;
      if (query.table === "rq_files" && filePages === 2) {
        tables.tables.rq_files = tables.tables.rq_files!.filter((row) => row.id !== "a1");
        tables.tables.rq_files.push(fileRow("a9", "a9.md", "f-root", digests.plan));
      }
    };
    const listed = (await client.list(signal)).map((entry) => entry.id);
    expect(listed).toEqual(expect.arrayContaining(["a2", "a3", "a4", "a5", "a9"]));
    expect(new Set(listed).size).toBe(listed.length);
    expect(tables.queries.filter((query) => query.table === "rq_files").map((query) => query.gt?.[1] ?? null)).toEqual([
      null,
      "a2",
      "a4",
      "a9",
    ]);
  });

  it("refuses a service that repeats rows instead of following the key", async () => {
    const { client, tables } = setUp({
      files: ["a1", "a2"].map((id) => fileRow(id, `${id}.md`, "f-root", digests.plan)),
      pageSize: 2,
    });
    tables.ignoreKey = true;
    await expect(client.list(signal)).rejects.toThrow(failsWith("contract"));
  });

  it("takes a root of the earlier name, renaming it at most once in five minutes", async () => {
    const { client, http, requests } = setUp({
      folders: [folderRow("f-old", "Corvela-Sorvane", null), folderRow("f-c", "Clases", "f-old")],
      answers: { "PATCH /workspace/archivos/carpetas/f-old/raiz-de-notas": noContentAnswer },
    });
    expect((await client.list(signal)).map((entry) => entry.path)).toEqual(["Clases"]);
    await client.list(signal);
    expect(requests()).toEqual(["PATCH /workspace/archivos/carpetas/f-old/raiz-de-notas"]);
    expect(http.sent[0]?.json).toEqual({
      category: "personal",
      previous_name: "Corvela-Sorvane",
      name: "Corvela-Tessaro",
    });
  });

  it("keeps listing when the rename fails", async () => {
    const { client } = setUp({
      folders: [folderRow("f-old", "Corvela-Sorvane", null)],
      answers: { "PATCH /workspace/archivos/carpetas/f-old/raiz-de-notas": storageFullAnswer },
    });
    await expect(client.list(signal)).resolves.toEqual([]);
  });

  it("asks the service which current root is the notes root, and never takes a lookup that finds none for no root", async () => {
    const folders = [
      folderRow("f-x", "Corvela-Tessaro", null),
      folderRow("f-root", "Corvela-Tessaro", null),
      folderRow("f-c", "Clases", "f-root"),
    ];
    expect((await setUp({ folders }).client.list(signal)).map((entry) => entry.id)).toEqual(["f-c"]);
    const other = setUp({
      folders,
      answers: { "GET /workspace/archivos/carpetas/raiz-de-notas": { status: 200, json: { id: "f-nadie" } } },
    });
    await expect(other.client.list(signal)).rejects.toThrow(failsWith("contract"));
    // A root made anew here would take the place of the one that stands for good.
    const missing = { "GET /workspace/archivos/carpetas/raiz-de-notas": rootLookupMissing };
    await expect(setUp({ folders, answers: missing }).client.list(signal)).rejects.toThrow(failsWith("contract"));
    const one = setUp({ folders: folders.slice(1), answers: missing });
    expect((await one.client.list(signal)).map((entry) => entry.id)).toEqual(["f-c"]);
    expect(await setUp({ folders: [], answers: missing }).client.list(signal)).toEqual([]);
  });

  it("refuses two roots of the earlier name", async () => {
    const { client } = setUp({
      folders: [folderRow("f-1", "Corvela-Sorvane", null), folderRow("f-2", "Corvela-Sorvane", null)],
    });
    await expect(client.list(signal)).rejects.toThrow(failsWith("contract"));
  });

  it("lists a proper file that is not a note, and reports one it cannot read, making its folder foreign", async () => {
    const { client, world } = setUp({
      folders: [folderRow("f-root", "Corvela-Tessaro", null), folderRow("f-c", "Clases", "f-root")],
      files: [fileRow("a-pdf", "guia.pdf", "f-c", digests.hola), fileRow("a-raro", "raro.pdf", "f-c", null)],
    });
    expect((await client.list(signal)).map((entry) => entry.path)).toEqual(["Clases", "Clases/guia.pdf"]);
    expect(world.ignored).toEqual(["Clases/raro.pdf"]);
    await client.list(signal);
    expect(world.ignored).toEqual(["Clases/raro.pdf"]);
    await expect(
      client.move({ id: "f-c", path: "Clases", kind: "folder", mtime: 0, version: "" }, "Cursos", signal),
    ).rejects.toThrow(failsWith("foreign"));
  });

  it("reports a folder whose name begins with a dot and leaves it out with its contents", async () => {
    const { client, world } = setUp({
      folders: [
        folderRow("f-root", "Corvela-Tessaro", null),
        folderRow("f-c", "Clases", "f-root"),
        folderRow("f-h", ".oculta", "f-c"),
      ],
      files: [fileRow("a-h", "x.md", "f-h", digests.plan)],
    });
    expect((await client.list(signal)).map((entry) => entry.path)).toEqual(["Clases"]);
    expect(world.ignored).toEqual(["Clases/.oculta"]);
  });

  it("names a folder chain deeper than the mirror copies by its first folder too deep, and other entries left out by the one notice", async () => {
    const chain = Array.from({ length: 66 }, (_, level) =>
      folderRow(`f-${level + 1}`, `n${level + 1}`, level === 0 ? "f-root" : `f-${level}`),
    );
    const { client, world } = setUp({
      folders: [folderRow("f-root", "Corvela-Tessaro", null), ...chain, folderRow("f-h", ".oculta", "f-root")],
      files: [fileRow("a-deep", "Plan.md", "f-66", digests.plan), fileRow("a-raro", "raro.pdf", "f-64", null)],
    });
    const listed = await client.list(signal);
    expect(listed.at(-1)?.path.split("/")).toHaveLength(64);
    const tooDeep = chain
      .slice(0, 65)
      .map((folder) => folder.name)
      .join("/");
    expect(world.ignored).toEqual([
      ".oculta",
      tooDeep,
      `${chain
        .slice(0, 64)
        .map((folder) => folder.name)
        .join("/")}/raro.pdf`,
    ]);
    expect(world.notices).toEqual([ignoredCloudEntryNotice, tooDeepNotice(tooDeep), ignoredCloudEntryNotice]);
  });

  // [case, file row]
  const brokenNotes: [string, Row][] = [
    ["without a digest", fileRow("a", "Plan.md", "f-root", null)],
    ["with a time that does not parse", fileRow("a", "Plan.md", "f-root", digests.plan, "mañana")],
  ];
  it.each(brokenNotes)("refuses the listing of a note %s", async (_case, row) => {
    await expect(setUp({ files: [row] }).client.list(signal)).rejects.toThrow(failsWith("contract"));
  });

  it("answers both entries of one path, so the mirror can set them aside, and writes nothing there", async () => {
    const { client } = setUp({
      folders: [
        folderRow("f-root", "Corvela-Tessaro", null),
        folderRow("f-d1", "Dup", "f-root"),
        folderRow("f-d2", "Dup", "f-root"),
      ],
      files: [
        fileRow("a1", "Plan.md", "f-root", digests.plan),
        fileRow("a2", "Plan.md", "f-root", digests.casa),
        fileRow("a3", "x.md", "f-d1", digests.plan),
      ],
    });
    const listed = await client.list(signal);
    expect(listed.map((entry) => [entry.path, entry.id])).toEqual([
      ["Dup", "f-d1"],
      ["Dup", "f-d2"],
      ["Dup/x.md", "a3"],
      ["Plan.md", "a1"],
      ["Plan.md", "a2"],
    ]);
    await expect(client.mkdir("Dup/Sub", signal)).rejects.toThrow(failsWith("contract"));
    await expect(client.upload("Plan.md", text("x"), 0, signal)).rejects.toThrow(failsWith("contract"));
  });

  it("passes a failed query on with its code as the status", async () => {
    const { client, tables } = setUp();
    tables.failNext.rq_folders = { code: "503", message: "no" };
    await expect(client.list(signal)).rejects.toThrow(failsWith("http", 503));
    tables.failNext.rq_folders = { code: "PGRST301" };
    await expect(client.list(signal)).rejects.toThrow(failsWith("http", 0));
  });
});

describe("writes", () => {
  it("makes the notes root with its earlier name at the first upload, then renames it", async () => {
    const { client, http, requests } = setUp({
      folders: [],
      answers: {
        "POST /workspace/archivos/carpetas": rootCreatedAnswer,
        "PATCH /workspace/archivos/carpetas/f-root-new/raiz-de-notas": noContentAnswer,
        "POST /workspace/archivos": {
          status: 201,
          json: {
            ...fileUploadedAnswer.json,
            archivo: { ...fileUploadedAnswer.json.archivo, folder_id: "f-root-new" },
          },
        },
      },
    });
    const made = await client.upload("Plan.md", text("# Plan\n"), 1, signal);
    expect(made).toEqual({
      id: "a-plan",
      path: "Plan.md",
      kind: "file",
      mtime: Date.UTC(2024, 4, 2, 14, 5),
      version: digests.plan,
    });
    expect(requests()).toEqual([
      "POST /workspace/archivos/carpetas",
      "PATCH /workspace/archivos/carpetas/f-root-new/raiz-de-notas",
      "POST /workspace/archivos",
    ]);
    expect(http.sent[0]?.json).toEqual({ name: "Corvela-Sorvane", category: "personal", parent_id: null });
    const upload = http.sent[2]!;
    expect(upload.headers).toEqual({
      Authorization: `Bearer ${recordedToken}`,
      "x-corvela-institution-id": recordedAccount.institutionId,
    });
    expect(upload.redirect).toBe("error");
    expect(upload.form).toEqual({
      file: { name: "Plan.md", type: "text/markdown; charset=utf-8", text: "# Plan\n" },
      category: "personal",
      folder_id: "f-root-new",
    });
  });

  it("sends nothing for an empty file or one above the limit", async () => {
    const { client, http } = setUp({ maxFileBytes: 4 });
    await expect(client.upload("Plan.md", new Uint8Array(), 1, signal)).rejects.toThrow(failsWith("empty"));
    await expect(client.upload("Plan.md", text("12345"), 1, signal)).rejects.toThrow(failsWith("http", 413));
    expect(http.sent).toEqual([]);
  });

  it("makes missing folders parent first, and takes a folder someone made meanwhile", async () => {
    const { client, http } = setUp({ answers: { "POST /workspace/archivos/carpetas": folderCreatedAnswer } });
    expect(await client.mkdir("Clases", signal)).toEqual({
      id: "f-clases",
      path: "Clases",
      kind: "folder",
      mtime: 0,
      version: "",
    });
    expect(http.sent.at(-1)?.json).toEqual({ name: "Clases", category: "personal", parent_id: "f-root" });
    const raced = setUp({ answers: { "POST /workspace/archivos/carpetas": conflictAnswer } });
    raced.tables.beforeAnswer = () => {
      if (raced.tables.queries.length > 2)
        raced.tables.tables.rq_folders = [
          folderRow("f-root", "Corvela-Tessaro", null),
          folderRow("f-c2", "Clases", "f-root"),
        ];
    };
    expect((await raced.client.mkdir("Clases", signal)).id).toBe("f-c2");
  });

  it("passes a 409 on when the folder is still not where it was asked", async () => {
    const { client } = setUp({ answers: { "POST /workspace/archivos/carpetas": conflictAnswer } });
    await expect(client.mkdir("Clases", signal)).rejects.toThrow(failsWith("http", 409));
  });

  it("replaces a file naming the version the edit started from, and requires the conflict flag", async () => {
    const entry = { id: "a-plan", path: "Plan.md", kind: "file" as const, mtime: 1, version: digests.plan };
    const { client, http } = setUp({
      files: [fileRow("a-plan", "Plan.md", "f-root", digests.plan)],
      answers: { "PUT /workspace/archivos/a-plan": fileReplacedAnswer },
    });
    expect(await client.replace(entry, text("# Casa\n"), 2, signal)).toEqual({
      id: "a-plan",
      path: "Plan.md",
      kind: "file",
      mtime: Date.UTC(2024, 4, 2, 14, 6, 30, 500),
      version: digests.casa,
      conflict: true,
    });
    expect(http.sent.at(-1)?.form?.version_vista).toBe(digests.plan);
    const { conflicto: _dropped, ...withoutFlag } = fileReplacedAnswer.json;
    for (const answer of [
      { status: 200, json: withoutFlag },
      {
        status: 200,
        json: { ...fileReplacedAnswer.json, archivo: { ...fileReplacedAnswer.json.archivo, id: "otro" } },
      },
    ]) {
      const again = setUp({
        files: [fileRow("a-plan", "Plan.md", "f-root", digests.plan)],
        answers: { "PUT /workspace/archivos/a-plan": answer },
      });
      await expect(again.client.replace(entry, text("# Casa\n"), 2, signal)).rejects.toThrow(failsWith("contract"));
    }
  });

  it("writes over no version it was not told of: the row is read again right before", async () => {
    const entry = { id: "a-plan", path: "Plan.md", kind: "file" as const, mtime: 1, version: digests.plan };
    const answers = { "PUT /workspace/archivos/a-plan": fileReplacedAnswer };
    const listed = setUp({ files: [fileRow("a-plan", "Plan.md", "f-root", digests.plan)], answers });
    await listed.client.list(signal);
    // Another computer replaces the file between the listing and this replacement.
    listed.tables.tables.rq_files = [fileRow("a-plan", "Plan.md", "f-root", digests.hola)];
    await expect(listed.client.replace(entry, text("# Casa\n"), 2, signal)).rejects.toThrow(failsWith("changed"));
    listed.tables.tables.rq_files = [];
    await expect(listed.client.replace(entry, text("# Casa\n"), 2, signal)).rejects.toThrow(failsWith("changed"));
    expect(listed.requests()).toEqual([]);
  });

  it("tells the service's own refusals by their status", async () => {
    const { client } = setUp({ answers: { "POST /workspace/archivos": storageFullAnswer } });
    await expect(client.upload("Plan.md", text("x"), 1, signal)).rejects.toThrow(failsWith("http", 507));
  });
});

describe("download", () => {
  const entry = {
    id: "a-plan",
    path: "Plan.md",
    kind: "file" as const,
    mtime: Date.UTC(2024, 4, 2, 14, 3, 11, 120),
    version: digests.plan,
  };

  it("takes the content whose headers name the version, a weak ETag included", async () => {
    const { client } = setUp({ answers: { "GET /workspace/archivos/a-plan/contenido": contentAnswer } });
    expect(new TextDecoder().decode(await client.download(entry, signal))).toBe("# Plan\n");
  });

  // [case, header changes, code, status]
  const refused: [string, Record<string, string>, string, number][] = [
    ["a time one millisecond off", { "X-Updated-At": "2024-05-02T14:03:11.121Z" }, "contract", 0],
    ["another digest", { "X-Content-SHA256": digests.casa, ETag: `"${digests.casa}"` }, "contract", 0],
    ["an ETag of another version", { ETag: `"${digests.casa}"` }, "contract", 0],
    ["no ETag", { ETag: "" }, "contract", 0],
    ["a length above the limit", { "Content-Length": " 99999999 " }, "http", 413],
  ];
  it.each(refused)("refuses %s", async (_case, headers, code, status) => {
    const { client } = setUp({
      answers: {
        "GET /workspace/archivos/a-plan/contenido": {
          ...contentAnswer,
          headers: { ...contentAnswer.headers, ...headers },
        },
      },
    });
    await expect(client.download(entry, signal)).rejects.toThrow(failsWith(code, status));
  });

  it("stops a body that grows past the limit, and refuses bytes of another version", async () => {
    const large = setUp({
      maxFileBytes: 4,
      answers: {
        "GET /workspace/archivos/a-plan/contenido": {
          ...contentAnswer,
          headers: { ...contentAnswer.headers, "Content-Length": "" },
        },
      },
    });
    await expect(large.client.download(entry, signal)).rejects.toThrow(failsWith("http", 413));
    const other = setUp({
      answers: { "GET /workspace/archivos/a-plan/contenido": { ...contentAnswer, body: "# Otro\n" } },
    });
    await expect(other.client.download(entry, signal)).rejects.toThrow(failsWith("contract"));
  });
});

describe("deletes and moves", () => {
  const plan = {
    id: "a-plan",
    path: "Plan.md",
    kind: "file" as const,
    mtime: Date.UTC(2024, 4, 2, 14, 3, 11, 120),
    version: digests.plan,
  };

  it("deletes a file only while its row is the version the caller saw", async () => {
    const { client, requests } = setUp({
      files: [fileRow("a-plan", "Plan.md", "f-root", digests.casa)],
      answers: { "DELETE /workspace/archivos/a-plan": noContentAnswer },
    });
    await expect(client.remove(plan, signal)).rejects.toThrow(failsWith("changed"));
    expect(requests()).toEqual([]);
    const same = setUp({
      files: [fileRow("a-plan", "Plan.md", "f-root", digests.plan)],
      answers: { "DELETE /workspace/archivos/a-plan": noContentAnswer },
    });
    await same.client.remove(plan, signal);
    expect(same.requests()).toEqual(["DELETE /workspace/archivos/a-plan"]);
  });

  it("deletes no folder that still holds anything", async () => {
    const folder = { id: "f-c", path: "Clases", kind: "folder" as const, mtime: 0, version: "" };
    const folders = [folderRow("f-root", "Corvela-Tessaro", null), folderRow("f-c", "Clases", "f-root")];
    const holding = setUp({ folders, files: [fileRow("a-pdf", "raro.pdf", "f-c", null)] });
    await holding.client.list(signal);
    await expect(holding.client.remove(folder, signal)).rejects.toThrow(failsWith("foreign"));
    const empty = setUp({ folders, answers: { "DELETE /workspace/archivos/carpetas/f-c": noContentAnswer } });
    await empty.client.list(signal);
    // What came into the folder since the listing would go along with it.
    empty.tables.tables.rq_files = [fileRow("a-nueva", "Nueva.md", "f-c", digests.hola)];
    await expect(empty.client.remove(folder, signal)).rejects.toThrow(failsWith("changed"));
    empty.tables.tables.rq_files = [];
    empty.tables.tables.rq_folders!.push(folderRow("f-sub", "Sub", "f-c"));
    await expect(empty.client.remove(folder, signal)).rejects.toThrow(failsWith("changed"));
    empty.tables.tables.rq_folders!.pop();
    await empty.client.remove(folder, signal);
    expect(empty.requests()).toEqual(["DELETE /workspace/archivos/carpetas/f-c"]);
  });

  it("moves a file as a copy, and deletes the copy again when the source changed meanwhile", async () => {
    const answers = {
      "GET /workspace/archivos/a-plan/contenido": contentAnswer,
      "POST /workspace/archivos": {
        status: 201,
        json: {
          ...fileUploadedAnswer.json,
          archivo: { ...fileUploadedAnswer.json.archivo, id: "a-copia", name: "Nuevo.md" },
        },
      },
      "DELETE /workspace/archivos/a-copia": noContentAnswer,
      "DELETE /workspace/archivos/a-plan": noContentAnswer,
    };
    const moved = setUp({ files: [fileRow("a-plan", "Plan.md", "f-root", digests.plan)], answers });
    const answer = await moved.client.move(plan, "Nuevo.md", signal);
    expect(answer).toMatchObject({ id: "a-copia", path: "Nuevo.md", relocated: [{ id: "a-copia", path: "Nuevo.md" }] });
    expect(moved.requests()).toEqual([
      "GET /workspace/archivos/a-plan/contenido",
      "POST /workspace/archivos",
      "DELETE /workspace/archivos/a-plan",
    ]);

    const changed = setUp({ files: [fileRow("a-plan", "Plan.md", "f-root", digests.plan)], answers });
    changed.tables.beforeAnswer = (query) => {
      if (query.eq.some(([column]) => column === "id"))
        changed.tables.tables.rq_files = [fileRow("a-plan", "Plan.md", "f-root", digests.casa)];
    };
    await expect(changed.client.move(plan, "Nuevo.md", signal)).rejects.toThrow(failsWith("changed"));
    expect(changed.requests()).toEqual([
      "GET /workspace/archivos/a-plan/contenido",
      "POST /workspace/archivos",
      "DELETE /workspace/archivos/a-copia",
    ]);
  });

  it("gives up a folder move that still finds files in the old folder after three times, keeping it", async () => {
    const folders = [folderRow("f-root", "Corvela-Tessaro", null), folderRow("f-c", "Clases", "f-root")];
    const { client, tables, requests } = setUp({
      folders,
      files: [fileRow("a-plan", "Plan.md", "f-c", digests.plan)],
      answers: {
        "POST /workspace/archivos/carpetas": {
          status: 201,
          json: { ...folderCreatedAnswer.json, id: "f-cursos", name: "Cursos" },
        },
        "GET /workspace/archivos/a-plan/contenido": contentAnswer,
        "POST /workspace/archivos": {
          status: 201,
          json: {
            ...fileUploadedAnswer.json,
            archivo: { ...fileUploadedAnswer.json.archivo, id: "a-copia", folder_id: "f-cursos" },
          },
        },
        "DELETE /workspace/archivos/a-plan": noContentAnswer,
      },
    });
    await client.list(signal);
    // Another device keeps writing into the old folder: its file comes back after each attempt.
    tables.tables.rq_folders!.push(folderRow("f-cursos", "Cursos", "f-root"));
    tables.beforeAnswer = (query) => {
      if (query.table === "rq_files" && !query.eq.some(([column]) => column === "id")) {
        tables.tables.rq_files = [
          fileRow("a-plan", "Plan.md", "f-c", digests.plan),
          fileRow("a-copia", "Plan.md", "f-cursos", digests.plan),
        ];
      }
    };
    await expect(
      client.move({ id: "f-c", path: "Clases", kind: "folder", mtime: 0, version: "" }, "Cursos", signal),
    ).rejects.toThrow(failsWith("move"));
    expect(requests().filter((request) => request === "DELETE /workspace/archivos/a-plan")).toHaveLength(3);
    expect(requests().filter((request) => request === "DELETE /workspace/archivos/carpetas/f-c")).toEqual([]);
  });

  it("refuses to move a folder into itself", async () => {
    const { client } = setUp();
    await expect(
      client.move({ id: "f-c", path: "Clases", kind: "folder", mtime: 0, version: "" }, "Clases/Sub", signal),
    ).rejects.toThrow(failsWith("contract"));
  });
});

describe("the account", () => {
  it("refuses every call once the store's account is signed out or another", async () => {
    const { client, world, http } = setUp();
    world.session = null;
    await expect(client.list(signal)).rejects.toThrow(failsWith("session"));
    world.session = { teacherId: "otro", institutionId: recordedAccount.institutionId, authId: recordedAccount.authId };
    await expect(client.upload("a.md", text("x"), 1, signal)).rejects.toThrow(failsWith("session"));
    world.session = {
      teacherId: recordedAccount.teacherId,
      institutionId: recordedAccount.institutionId,
      authId: "otra-persona",
    };
    await expect(client.upload("a.md", text("x"), 1, signal)).rejects.toThrow(failsWith("session"));
    expect(http.sent).toEqual([]);
  });

  it("refuses a login whose user is not the client's, and says when the page is offline", async () => {
    const { client, tables, world } = setUp();
    tables.login = { access_token: recordedToken, user: { id: "otra-persona" } };
    await expect(client.list(signal)).rejects.toThrow(failsWith("session"));
    world.online = false;
    await expect(client.list(signal)).rejects.toThrow(failsWith("offline"));
  });

  it("sends the login's current token, not the stored one", async () => {
    const { client, tables, http } = setUp({ answers: { "POST /workspace/archivos": fileUploadedAnswer } });
    const fresh = `${recordedToken.split(".").slice(0, 2).join(".")}.renovada`;
    tables.login = { access_token: fresh, user: { id: recordedAccount.authId } };
    await client.upload("Plan.md", text("# Plan\n"), 1, signal);
    expect(http.sent.at(-1)?.headers.Authorization).toBe(`Bearer ${fresh}`);
  });

  it("stops at its next step when the caller aborts", async () => {
    const { client } = setUp();
    const controller = new AbortController();
    controller.abort(new DOMException("aborted", "AbortError"));
    await expect(client.list(controller.signal)).rejects.toMatchObject({ name: "AbortError" });
  });

  it("gives up a request that shows no progress for too long, and one the caller aborts, each with its own reason", async () => {
    vi.useFakeTimers();
    try {
      const hung: RecordedAnswer = { status: 200, hang: true };
      const { client, requests } = setUp({
        timeLimits: { idleMs: 30_000, slowestBytesPerSecond: 1_000 },
        answers: { "GET /workspace/archivos/a-plan/contenido": hung },
      });
      const entry = { id: "a-plan", path: "Plan.md", kind: "file" as const, mtime: 1, version: digests.plan };
      const downloading = client.download(entry, signal);
      const settled = downloading.catch((error: unknown) => error);
      await vi.advanceTimersByTimeAsync(29_000);
      expect(requests()).toEqual(["GET /workspace/archivos/a-plan/contenido"]);
      await vi.advanceTimersByTimeAsync(2_000);
      expect(await settled).toEqual(failsWith("timeout"));

      const caller = new AbortController();
      const aborted = client.download(entry, caller.signal).catch((error: unknown) => error);
      await vi.advanceTimersByTimeAsync(10);
      caller.abort(new Error("ya no"));
      expect(await aborted).toEqual(new Error("ya no"));
    } finally {
      vi.useRealTimers();
    }
  });

  it("allows a file the time it takes to send at a slow pace", async () => {
    vi.useFakeTimers();
    try {
      const { client, http } = setUp({
        files: [fileRow("a-plan", "Plan.md", "f-root", digests.plan)],
        timeLimits: { idleMs: 1_000, slowestBytesPerSecond: 1_000 },
        answers: { "PUT /workspace/archivos/a-plan": { ...fileReplacedAnswer, delayMs: 9_000 } },
      });
      const entry = { id: "a-plan", path: "Plan.md", kind: "file" as const, mtime: 1, version: digests.plan };
      // 10,000 bytes at 1,000 a second: 10 s, and the answer comes after 9.
      const replacing = client.replace(entry, new Uint8Array(10_000).fill(65), 2, signal);
      await vi.advanceTimersByTimeAsync(9_500);
      await expect(replacing).resolves.toMatchObject({ id: "a-plan" });
      expect(http.sent.at(-1)?.method).toBe("PUT");
    } finally {
      vi.useRealTimers();
    }
  });

  it("refuses a limit that is not a whole number of at least one", () => {
    for (const maxFileBytes of [0, 1.5, -3]) expect(() => setUp({ maxFileBytes })).toThrow(failsWith("contract"));
  });
});
