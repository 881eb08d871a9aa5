// Reads what the files service answers to a write: the folder or file record it made or changed.
import { contractError } from "./corvelaFilesError";
import {
  isCloudEntryName,
  isNonEmptyText,
  isSha256Hex,
  parentIdOf,
  parseCloudTime,
  requireObject,
} from "./cloudValues";

/** A write answer, checked. */
export interface DecodedMutation {
  id: string;
  name: string;
  parentId: string | null;
  /** 0 for a folder. */
  mtime: number;
  /** The lowercase digest of a file; "" for a folder. */
  version: string;
  /** Present when the answer carried `conflicto`. */
  conflict?: boolean;
}

const fileFields = ["id", "name", "folder_id", "category", "created_by", "updated_at", "sha256"] as const;

/** Checks a write answer of a file or a folder; anything unexpected is a contract failure. */
export function decodeMutation(answer: unknown, kind: "file" | "folder"): DecodedMutation {
  const top = requireObject(answer);
  if ("ok" in top && top.ok !== true) throw contractError();
  const nested = kind === "file" && "archivo" in top;
  const record = nested ? requireObject(top.archivo) : top;
  if (!isNonEmptyText(record.id) || !isCloudEntryName(record.name)) throw contractError();
  const parentId = parentIdOf(kind === "file" ? record.folder_id : record.parent_id);
  if ((kind === "file" ? record.category : record.scope) !== "personal") throw contractError();
  if (kind === "folder") return { id: record.id, name: record.name, parentId, mtime: 0, version: "" };
  if (!isSha256Hex(record.sha256) || !isNonEmptyText(record.created_by)) throw contractError();
  const mtime = parseCloudTime(record.updated_at);
  if (nested) {
    for (const field of fileFields) if (field in top && top[field] !== record[field]) throw contractError();
  }
  const decoded: DecodedMutation = {
    id: record.id,
    name: record.name,
    parentId,
    mtime,
    version: record.sha256.toLowerCase(),
  };
  if ("conflicto" in top) {
    if (typeof top.conflicto !== "boolean") throw contractError();
    decoded.conflict = top.conflicto;
  }
  return decoded;
}
