// The built-in configuration of the cloud files client: where the service is, how its requests
// and tables are named, and the names of the notes root.
import { notesFolderName } from "../../documents/noteFiles";
import { backendApiBase } from "../../shell/deployment";
import { decodeMutation, type DecodedMutation } from "./mutationAnswer";

/** The name of the notes root in the cloud: the same as the notes folder suggested on the Desktop. */
export { notesFolderName };
/** The notes root's earlier name. */
export const legacyRootFolderName = "Corvela-Sorvane";
/** The largest file the cloud takes: 50 MiB. */
export const maxCloudFileBytes = 52_428_800;
/** The root is given its current name at most this often per client. */
export const rootRenameIntervalMs = 300_000;
/** How long a rename of the root may take. */
export const rootRenameTimeoutMs = 3_000;

/** The column names of a listing table. */
export interface ListingColumns {
  owner: string;
  institution: string;
  category: string;
  name: string;
  parent: string;
  updatedAt?: string;
  sha256?: string;
}

/** How the client talks to the files service. */
export interface CloudFilesConfig {
  /** The backend API's base address; only its origin is used. */
  baseUrl: string;
  institutionHeader: string;
  category: "personal";
  createFolderBody(
    name: string,
    parentId: string | null,
  ): { name: string; category: "personal"; parent_id: string | null };
  deleteFolderPath(id: string): string;
  rootRenamePath(id: string): string;
  rootLookupPath: string;
  /** A download must carry its content headers. */
  requireContentMetadata: boolean;
  /** A file of 0 bytes is not sent. */
  rejectsEmptyFiles: boolean;
  decodeMutation(answer: unknown, kind: "file" | "folder"): DecodedMutation;
  columns: { file: ListingColumns; folder: ListingColumns };
}

/** The configuration the program uses. */
export const defaultCloudFilesConfig: CloudFilesConfig = {
  baseUrl: backendApiBase,
  institutionHeader: "x-corvela-institution-id",
  category: "personal",
  createFolderBody: (name, parentId) => ({ name, category: "personal", parent_id: parentId }),
  deleteFolderPath: (id) => `/workspace/archivos/carpetas/${encodeURIComponent(id)}`,
  rootRenamePath: (id) => `/workspace/archivos/carpetas/${encodeURIComponent(id)}/raiz-de-notas`,
  rootLookupPath: "/workspace/archivos/carpetas/raiz-de-notas",
  requireContentMetadata: true,
  rejectsEmptyFiles: true,
  decodeMutation,
  columns: {
    file: {
      owner: "created_by",
      institution: "institution_id",
      category: "category",
      name: "name",
      parent: "folder_id",
      updatedAt: "updated_at",
      sha256: "sha256",
    },
    folder: { owner: "user_id", institution: "institution_id", category: "scope", name: "name", parent: "parent_id" },
  },
};
