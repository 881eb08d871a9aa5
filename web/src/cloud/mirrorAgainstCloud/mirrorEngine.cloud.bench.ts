// How a pass over a large notes folder that nothing changed costs against the cloud stand-in:
// 5,000 notes in 200 folders, and as the anchor the same pass over 50 notes in 2 folders, both
// measured in this run. The notes are put in the cloud and on the disk alike before the first
// pass, which only records them; the second pass finds nothing to do. Its requests must be the
// listing's alone: their number may grow with the listing pages, never with the notes.
//   ./tools/bench-mirror.sh
import { expect, it } from "vitest";
import { MemoryFileSystem } from "../../documents/testing/memoryFileSystem";
import { signIn } from "../accountSession";
import { filesRemoteForSession, pageCloudTables } from "../files/sessionRemote";
import { requestLines, standin, teacher, useStandin } from "../testing/standin";
import { createMirrorDiskAdapter } from "../mirror/diskAdapter";
import { MirrorEngine } from "../mirror/mirrorEngine";

useStandin();

const root = "/home/ana/Notas";

interface PassFigures {
  ms: number;
  requests: string[];
}

/** A folder of `folderCount` folders (a tenth of them at the top, the rest inside those) with `notesPerFolder` notes each. */
function folderPaths(folderCount: number): string[] {
  const tops = Math.max(1, Math.round(folderCount / 10));
  const paths: string[] = [];
  for (let top = 0; top < tops && paths.length < folderCount; top++) {
    paths.push(`Curso ${top + 1}`);
    for (let inner = 0; inner < folderCount / tops - 1 && paths.length < folderCount; inner++)
      paths.push(`Curso ${top + 1}/Unidad ${inner + 1}`);
  }
  return paths;
}

async function measure(
  email: string,
  folderCount: number,
  notesPerFolder: number,
): Promise<{ first: PassFigures; unchanged: PassFigures; notes: number }> {
  const account = await teacher(email);
  const { session } = await signIn(account.email, account.password);
  if (!session) throw new Error(`${email} could not sign in`);
  const fs = new MemoryFileSystem();
  fs.makeFolder(root);
  const storage = new Map<string, string>();
  const notices: string[] = [];
  const engine = new MirrorEngine({
    disk: createMirrorDiskAdapter(root, { io: fs }),
    remote: filesRemoteForSession({ currentSession: () => session, getCloudClient: pageCloudTables })(session),
    persistence: {
      load: (key) => storage.get(key),
      save: (key, text) => void storage.set(key, text),
      keys: () => [...storage.keys()],
    },
    onNotice: (text) => notices.push(text),
  });
  engine.setContext({ accountId: session.teacherId, institutionId: session.institutionId, root }, true);
  // The first note's upload makes the notes root in the cloud; the note goes again after it.
  fs.setText(`${root}/semilla.md`, "semilla");
  await engine.sync();
  fs.delete(`${root}/semilla.md`);
  engine.remove("semilla.md", false);
  await engine.sync();
  const rootRow = (await standin.rows("rq_folders")).find(
    (row) => row.parent_id === null && row.institution_id === session.institutionId,
  );
  expect(rootRow).toBeDefined();
  const owner = { userId: String(rootRow!.user_id), institutionId: String(rootRow!.institution_id) };

  const folderIds = new Map<string, string>([["", String(rootRow!.id)]]);
  for (const path of folderPaths(folderCount)) {
    const slash = path.lastIndexOf("/");
    const [parent, name] = slash < 0 ? ["", path] : [path.slice(0, slash), path.slice(slash + 1)];
    folderIds.set(path, await standin.addFolder({ ...owner, name, parentId: folderIds.get(parent) }));
  }
  const notes: [string, string, string][] = [];
  for (const folder of folderPaths(folderCount)) {
    for (let n = 1; n <= notesPerFolder; n++)
      notes.push([`${folder}/nota ${n}.md`, `# ${folder}, nota ${n}\nTexto de la nota.\n`, folderIds.get(folder)!]);
  }
  // The control channel takes a few at a time.
  for (let at = 0; at < notes.length; at += 32) {
    await Promise.all(
      notes.slice(at, at + 32).map(([path, text, folderId]) => {
        fs.setText(`${root}/${path}`, text);
        return standin.addFile({
          createdBy: owner.userId,
          institutionId: owner.institutionId,
          name: path.slice(path.lastIndexOf("/") + 1),
          folderId,
          content: text,
          mimeType: "text/markdown",
        });
      }),
    );
  }

  const pass = async (): Promise<PassFigures> => {
    await standin.clearRequests();
    const started = performance.now();
    await engine.sync();
    const ms = performance.now() - started;
    return { ms, requests: await requestLines() };
  };
  const first = await pass();
  const unchanged = await pass();
  expect(notices).toEqual([]);
  // Nothing was sent or fetched: every request of the unchanged pass is a listing's.
  const listing = new Set([
    "GET /rest/v1/rq_folders",
    "GET /workspace/archivos/carpetas/raiz-de-notas",
    "GET /rest/v1/rq_files",
  ]);
  expect(unchanged.requests.filter((line) => !listing.has(line))).toEqual([]);
  expect(fs.files(root)).toHaveLength(notes.length);
  return { first, unchanged, notes: notes.length };
}

const countOf = (requests: string[], line: string): number => requests.filter((request) => request === line).length;

function describeFigures(label: string, figures: Awaited<ReturnType<typeof measure>>): string {
  const { unchanged, first } = figures;
  return [
    `${label}: ${figures.notes} notes`,
    `  first pass (records the notes both sides hold): ${first.ms.toFixed(0)} ms, ${first.requests.length} requests`,
    `  unchanged pass: ${unchanged.ms.toFixed(0)} ms, ${unchanged.requests.length} requests` +
      ` (folder pages ${countOf(unchanged.requests, "GET /rest/v1/rq_folders")},` +
      ` notes root ${countOf(unchanged.requests, "GET /workspace/archivos/carpetas/raiz-de-notas")},` +
      ` file pages ${countOf(unchanged.requests, "GET /rest/v1/rq_files")})`,
  ].join("\n");
}

it("prints the cost of an unchanged pass over 5,000 notes in 200 folders beside the same pass over 50", async () => {
  const anchor = await measure("anchor@escuela.edu", 2, 25);
  const large = await measure("ana@escuela.edu", 200, 25);
  const perNote = (figures: typeof large) => (figures.unchanged.ms / figures.notes).toFixed(3);
  console.log(
    [
      "Unchanged mirror pass against the cloud stand-in",
      describeFigures("anchor, the same pass over 50 notes in 2 folders", anchor),
      describeFigures("5,000 notes in 200 folders", large),
      `time per note of the unchanged pass: ${perNote(large)} ms (anchor ${perNote(anchor)} ms); ` +
        `requests beyond the anchor's: ${large.unchanged.requests.length - anchor.unchanged.requests.length}, all of them listing pages`,
    ].join("\n"),
  );
}, 600_000);
