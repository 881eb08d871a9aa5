// For tests: answers of the backend files API and rows of its two tables, as the service gives
// them for one teacher's notes root.

/** The teacher, institution and login of the recordings. */
export const recordedAccount = {
  teacherId: "9b1e7c1e-0d52-4c55-8d5a-0f3c1b2a4e01",
  institutionId: "inst-7f3a",
  authId: "auth-ana",
};

/** An access token whose subject is the recorded login (the signature is not read). */
export const recordedToken = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiAiYXV0aC1hbmEiLCAicm9sZSI6ICJhdXRoZW50aWNhdGVkIn0.firma";

/** Digests of the recorded contents. */
export const digests = {
  plan: "c3964bb3b70a957ec9b233c7dd3653f6ba17701ab00facf88ae1393dc6155577",
  casa: "9fe9e377e34bec1d7722ab80b43535c661fe5140e4f0c21af70689238e15bcb7",
  hola: "b221d9dbb083a7f33428d7c2a3c3198ae925614d70210e28716ccaa7cd4ddb79",
};

const owner = { user_id: recordedAccount.teacherId, institution_id: recordedAccount.institutionId, scope: "personal" };
const fileOwner = {
  created_by: recordedAccount.teacherId,
  institution_id: recordedAccount.institutionId,
  category: "personal",
};

/** A folder row of rq_folders. */
export function folderRow(id: string, name: string, parentId: string | null): Record<string, unknown> {
  return { id, name, parent_id: parentId, ...owner };
}

/** A file row of rq_files. */
export function fileRow(
  id: string,
  name: string,
  folderId: string,
  sha256: string | null,
  updatedAt: string | null = "2024-05-02T14:03:11.120Z",
): Record<string, unknown> {
  return { id, name, folder_id: folderId, updated_at: updatedAt, sha256, ...fileOwner };
}

/** GET /workspace/archivos/carpetas/raiz-de-notas */
export const rootLookupAnswer = { status: 200, json: { id: "f-root" } };
export const rootLookupMissing = { status: 404, json: { error: "No hay carpeta de notas." } };

/** POST /workspace/archivos/carpetas for the notes root (made with its earlier name). */
export const rootCreatedAnswer = {
  status: 201,
  json: {
    ok: true,
    id: "f-root-new",
    name: "Corvela-Sorvane",
    parent_id: null,
    ...owner,
    created_at: "2024-05-02T14:00:00.000Z",
  },
};

/** POST /workspace/archivos/carpetas for "Clases" in the root. */
export const folderCreatedAnswer = {
  status: 201,
  json: { ok: true, id: "f-clases", name: "Clases", parent_id: "f-root", ...owner },
};

/** POST /workspace/archivos for "Plan.md" in the root. */
export const fileUploadedAnswer = {
  status: 201,
  json: {
    ok: true,
    archivo: {
      id: "a-plan",
      name: "Plan.md",
      folder_id: "f-root",
      updated_at: "2024-05-02T14:05:00.000Z",
      sha256: digests.plan.toUpperCase(),
      size: 7,
      ...fileOwner,
    },
  },
};

/** PUT /workspace/archivos/a-plan */
export const fileReplacedAnswer = {
  status: 200,
  json: {
    ok: true,
    conflicto: true,
    archivo: {
      id: "a-plan",
      name: "Plan.md",
      folder_id: "f-root",
      updated_at: "2024-05-02T14:06:30.500Z",
      sha256: digests.casa,
      ...fileOwner,
    },
  },
};

/** GET /workspace/archivos/a-plan/contenido */
export const contentAnswer = {
  status: 200,
  headers: {
    "Content-Type": "text/markdown; charset=utf-8",
    "Content-Length": "7",
    "X-Content-SHA256": digests.plan,
    ETag: `W/"${digests.plan}"`,
    "X-Updated-At": "2024-05-02T14:03:11.120Z",
  },
  body: "# Plan\n",
};

/** DELETE of a file or folder, PATCH of the root's name. */
export const noContentAnswer = { status: 204 };
export const storageFullAnswer = { status: 507, json: { error: "Sin espacio." } };
export const conflictAnswer = { status: 409, json: { error: "Ya existe." } };
