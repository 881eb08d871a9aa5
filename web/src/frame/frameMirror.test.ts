// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { mirrorBindingsKey } from "../cloud/mirror/mirrorBindings";
import type { AccountSession } from "../documents/editorState";
import { setUpStore, type StoreHarness } from "../documents/testing/storeHarness";
import { onPageEvent, pageEvent } from "../events/pageEvents";
import { mirrorUnavailableNotice, startFrameMirror } from "./frameMirror";

const ana: AccountSession = {
  teacherId: "t1",
  institutionId: "i1",
  institutionName: "Escuela",
  name: "Ana",
  email: "ana@escuela.edu",
  role: "teacher",
  photo: null,
  authId: "a1",
};

let h: StoreHarness;
let notices: string[];
let stopNotices: () => void;
let stopMirror: () => void = () => undefined;

beforeEach(() => {
  notices = [];
  stopNotices = onPageEvent(pageEvent.notice, (event) => {
    const detail = event.detail;
    notices.push(typeof detail === "string" ? detail : detail.message);
  });
});

afterEach(() => {
  stopMirror();
  stopNotices();
  h.tearDown();
});

describe("the frame's mirror", () => {
  it("binds the store's notes folder to the signed-in account and stops following the store once stopped", () => {
    h = setUpStore({}, "/home/ana/Notas");
    stopMirror = startFrameMirror({ store: h.docs.store, enqueueFileWork: (task) => h.docs.queue.enqueue(task) });

    h.docs.store.getState().setSession(ana);
    expect(JSON.parse(localStorage.getItem(mirrorBindingsKey) ?? "null")).toEqual({
      version: 1,
      last: { "/home/ana/Notas": { accountId: "t1", institutionId: "i1" } },
      authorized: { '["t1","i1"]': ["/home/ana/Notas"] },
    });

    stopMirror();
    h.fs.makeFolder("/home/ana/Otra");
    h.docs.store.getState().setVault("/home/ana/Otra");
    expect(Object.keys(JSON.parse(localStorage.getItem(mirrorBindingsKey) ?? "{}").last)).toEqual(["/home/ana/Notas"]);
    expect(notices).toEqual([]);
  });

  it("tells that the copy could not start when the notes folder is refused, and runs no mirror", () => {
    h = setUpStore({}, null);
    h.docs.store.setState({ vaultPath: "Notas", session: ana });

    stopMirror = startFrameMirror({ store: h.docs.store, enqueueFileWork: (task) => h.docs.queue.enqueue(task) });

    expect(notices).toEqual([mirrorUnavailableNotice]);
    // A mirror that ran would bind this folder now.
    h.fs.makeFolder("/home/ana/Notas");
    h.docs.store.setState({ vaultPath: "/home/ana/Notas" });
    expect(JSON.parse(localStorage.getItem(mirrorBindingsKey) ?? '{"last":{}}').last).not.toHaveProperty([
      "/home/ana/Notas",
    ]);
    expect(notices).toEqual([mirrorUnavailableNotice]);
  });
});
