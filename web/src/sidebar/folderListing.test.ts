// @vitest-environment jsdom
// Listings of the sidebar's cache: a whole tree of open folders arrives in one update, and a
// listing overtaken while the others ran is never put back over the newer one.
import { afterEach, describe, expect, it } from "vitest";
import { setUpStore, type StoreHarness } from "../documents/testing/storeHarness";
import { callsAtOnce, foldersPerCall, loadFolderListing, loadFolderListings, reloadTree } from "./folderListing";
import { storeOpenFolders } from "./openFolders";
import { createSidebar, type SidebarRuntime } from "./sidebarModel";
import { emitFileEvent } from "../documents/changeBus";
import { FirstListing, firstListingMs } from "./firstListing";
import { changeNotesFolder } from "./treeLifecycle";

const notes = "/home/ana/Notas";
let h: StoreHarness;

function sidebarOver(files: Record<string, string>, open: string[]): SidebarRuntime {
  h = setUpStore(files, notes);
  storeOpenFolders(open);
  const sb = createSidebar(h.docs.store);
  sb.alive = true;
  sb.model.setState({ root: notes });
  return sb;
}

const names = (sb: SidebarRuntime, dir: string) =>
  sb.model
    .getState()
    .listings.get(dir)
    ?.map((entry) => entry.name);
const turn = () => new Promise((resolve) => setTimeout(resolve, 0));
const listed = () => h.fs.calls.filter((call) => call.op === "readDir").map((call) => call.path);
const calls = () => h.fs.calls.filter((call) => call.op === "readDirs").map((call) => call.path.split("\n"));

afterEach(() => {
  h.tearDown();
});

describe("reloadTree", () => {
  it("lists the notes folder, then every stored open folder inside it, the open ones in one update", async () => {
    const folders = ["a", "b", "c"].map((name) => `${notes}/${name}`);
    const sb = sidebarOver(Object.fromEntries(folders.map((folder) => [`${folder}/nota.md`, "x"])), [
      ...folders,
      "/home/ana/Otra",
    ]);
    const updates: number[] = [];
    sb.model.subscribe((state) => updates.push(state.listings.size));
    await reloadTree(sb);
    expect(updates).toEqual([1, 4]);
    for (const folder of folders) expect(names(sb, folder)).toEqual(["nota.md"]);
    expect(sb.model.getState().listings.has("/home/ana/Otra")).toBe(false);
    expect(h.fs.calls.filter((call) => call.op === "readDir").map((call) => call.path)).toEqual([notes, ...folders]);
  });

  it("keeps a newer listing of an open folder taken while the reload was still running", async () => {
    const a = `${notes}/a`;
    const b = `${notes}/b`;
    const sb = sidebarOver({ [`${a}/vieja.md`]: "x", [`${b}/nota.md`]: "x" }, [a, b]);
    const release = h.fs.hold("readDir", b);
    const reload = reloadTree(sb);
    // The reload has taken a's listing and waits for b's; a changes and is listed again meanwhile.
    await new Promise((resolve) => setTimeout(resolve, 0));
    h.fs.delete(`${a}/vieja.md`);
    h.fs.setText(`${a}/nueva.md`, "x");
    await loadFolderListing(sb, a);
    release();
    await reload;
    expect(names(sb, a)).toEqual(["nueva.md"]);
    expect(names(sb, b)).toEqual(["nota.md"]);
  });

  it("a notes folder that cannot be listed shows its sentence; a later listing clears it", async () => {
    const sb = sidebarOver({}, []);
    h.fs.delete(notes);
    await reloadTree(sb);
    expect(sb.model.getState().error).toBe("No encuentro la carpeta «Notas». Puede que la hayan movido o borrado.");
    h.fs.makeFolder(notes);
    await reloadTree(sb);
    expect(sb.model.getState().error).toBeNull();
    expect(names(sb, notes)).toEqual([]);
  });

  describe("with many open folders", () => {
    // All calls at once take this many; the rest wait for a place.
    const first = foldersPerCall * callsAtOnce;
    const folders = Array.from({ length: first + 5 }, (_, i) => `${notes}/c${String(i).padStart(3, "0")}`);
    let releases: Map<string, () => void>;
    function heldSidebar(): SidebarRuntime {
      const sb = sidebarOver(Object.fromEntries(folders.map((folder) => [`${folder}/nota.md`, "x"])), folders);
      releases = new Map(folders.map((folder) => [folder, h.fs.hold("readDir", folder)]));
      return sb;
    }

    it(`lists ${foldersPerCall} to a call, ${callsAtOnce} calls at a time, and puts them all into the cache in one update`, async () => {
      const sb = heldSidebar();
      const updates: number[] = [];
      sb.model.subscribe((state) => updates.push(state.listings.size));
      const listing = loadFolderListings(sb, folders);
      await turn();
      expect(calls()).toEqual(
        Array.from({ length: callsAtOnce }, (_, i) => folders.slice(i * foldersPerCall, (i + 1) * foldersPerCall)),
      );
      expect(listed()).toEqual(folders.slice(0, first));
      // A call answered frees its place, for the folders left.
      for (const folder of folders.slice(foldersPerCall, 2 * foldersPerCall)) releases.get(folder)!();
      await turn();
      expect(calls().at(-1)).toEqual(folders.slice(first));
      expect(updates).toEqual([]);
      for (const release of releases.values()) release();
      await listing;
      expect(listed()).toEqual(folders);
      expect(updates).toEqual([folders.length]);
      for (const folder of folders) expect(names(sb, folder)).toEqual(["nota.md"]);
    });

    it("a folder that cannot be listed leaves the others of its call", async () => {
      const sb = sidebarOver(
        Object.fromEntries(folders.slice(0, 3).map((folder) => [`${folder}/nota.md`, "x"])),
        folders.slice(0, 3),
      );
      sb.model.setState({ listings: new Map([[folders[1]!, []]]) });
      h.fs.fail("readDir", folders[1], "Permission denied (os error 13)");
      await reloadTree(sb);
      expect(calls()).toEqual([folders.slice(0, 3)]);
      expect(names(sb, folders[0]!)).toEqual(["nota.md"]);
      expect(sb.model.getState().listings.has(folders[1]!)).toBe(false);
      expect(names(sb, folders[2]!)).toEqual(["nota.md"]);
    });

    it("drops the answers and lists no more once the notes folder changed", async () => {
      const sb = heldSidebar();
      h.commands.editor_notes_folder_allow = () => null;
      h.fs.makeFolder("/home/ana/Otra");
      const listing = loadFolderListings(sb, folders);
      await turn();
      await changeNotesFolder(sb, "/home/ana/Otra");
      for (const release of releases.values()) release();
      await listing;
      expect(listed()).toEqual([...folders.slice(0, first), "/home/ana/Otra"]);
      expect([...sb.model.getState().listings.keys()]).toEqual(["/home/ana/Otra"]);
    });
  });
});

describe("changeNotesFolder", () => {
  it("asks for the new folder's listing right after its grant, before the grant is answered", async () => {
    const sb = sidebarOver({ [`${notes}/nota.md`]: "x" }, []);
    const other = "/home/ana/Otra";
    h.fs.makeFolder(other);
    h.fs.setText(`${other}/otra.md`, "x");
    let answerGrant!: () => void;
    const listedAtGrant: string[][] = [];
    h.commands.editor_notes_folder_allow = () => {
      listedAtGrant.push(listed());
      return new Promise<null>((resolve) => (answerGrant = () => resolve(null)));
    };
    const change = changeNotesFolder(sb, other);
    await turn();
    // The grant went first; the listing went out and was drawn while its answer was still due.
    expect(listedAtGrant).toEqual([[]]);
    expect(names(sb, other)).toEqual(["otra.md"]);
    answerGrant();
    await change;
    expect(listed()).toEqual([other]);
  });
});

describe("the notes folder's listing asked for as the page starts", () => {
  // Each case: what happens between the listing asked for ahead and the sidebar's first listing,
  // and whether the sidebar then took that listing (no read of its own, no second grant).
  type Case = {
    name: string;
    meanwhile: (time: { clock: number }) => void;
    root?: string;
    shown: string[];
    taken: boolean;
  };
  const cases: Case[] = [
    { name: "nothing: the sidebar takes it", meanwhile: () => {}, shown: ["nota.md"], taken: true },
    {
      name: "a change announced on the folder: it reads the disk",
      meanwhile: () => {
        h.fs.setText(`${notes}/nueva.md`, "x");
        emitFileEvent({ kind: "changed", path: `${notes}/nueva.md` });
      },
      shown: ["nota.md", "nueva.md"],
      taken: false,
    },
    {
      name: "longer than it stays good: it reads the disk",
      meanwhile: (time) => (time.clock += firstListingMs + 1),
      shown: ["nota.md"],
      taken: false,
    },
    {
      name: "another notes folder: it lists and grants that one",
      meanwhile: () => {},
      root: "/home/ana/Otra",
      shown: ["otra.md"],
      taken: false,
    },
  ];
  for (const { name, meanwhile, root = notes, shown, taken } of cases) {
    it(name, async () => {
      h = setUpStore({ [`${notes}/nota.md`]: "x", "/home/ana/Otra/otra.md": "x" }, notes);
      const granted: string[] = [];
      h.commands.editor_notes_folder_allow = (args) => {
        granted.push(String(args.path));
        return null;
      };
      const time = { clock: 1000 };
      const first = new FirstListing(h.docs.store.files, notes, () => time.clock);
      await turn();
      expect([granted, listed()]).toEqual([[notes], [notes]]);
      meanwhile(time);
      const sb = createSidebar(h.docs.store, first);
      await changeNotesFolder(sb, root);
      expect(names(sb, root)).toEqual(shown);
      expect(listed()).toEqual(taken ? [notes] : [notes, root]);
      expect(granted).toEqual(root === notes ? [notes] : [notes, root]);
      // Taken once: the next reload reads the disk.
      await reloadTree(sb);
      expect(listed()).toEqual(taken ? [notes, notes] : [notes, root, root]);
    });
  }
});
