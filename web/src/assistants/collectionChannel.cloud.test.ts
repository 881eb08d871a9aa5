import { afterEach, describe, expect, it, vi } from "vitest";
import type { CloudAccess } from "./cloudAccess";
import { subscribeCollectionChanges as subscribeWith, type CollectionChannelOptions } from "./collectionChannel";
import type { CollectionIdentity } from "./collectionItem";
import { signedInTeacher, standin, teacher, useCollectionStandin } from "./testing/collectionStandin";
import { pause, until } from "./testing/waiting";

useCollectionStandin();

let cloud: CloudAccess;
const subscribeCollectionChanges = (
  owner: CollectionIdentity,
  reload: () => void,
  options?: CollectionChannelOptions,
) => subscribeWith(cloud, owner, reload, options);

let stop: (() => void) | null = null;
afterEach(() => {
  stop?.();
  stop = null;
});

async function signedIn(): Promise<CollectionIdentity> {
  const ana = await signedInTeacher();
  cloud = ana.cloud;
  return ana.owner;
}

const topicOf = (owner: CollectionIdentity) => `tessaro:usuario:${owner.userId}`;
// Members of a channel; an earlier test's leave may still be on its way, so only this test's topic counts.
const members = async (owner: CollectionIdentity) =>
  (await standin.channels()).filter((channel) => channel.topic === topicOf(owner));

describe("subscribeCollectionChanges", () => {
  it("joins the owner's channel and asks for a reload on joining and on every change told on it", async () => {
    const owner = await signedIn();
    const reload = vi.fn();
    stop = subscribeCollectionChanges(owner, reload);
    await standin.waitForChannel(topicOf(owner));
    await until(() => reload.mock.calls.length === 1, "the reload on joining");

    // Another device adds an item: the cloud tells it on the channel.
    await standin.addCollectionItem({ ...owner, content: "desde el teléfono" });
    await until(() => reload.mock.calls.length === 2, "the reload for the change");

    // Messages that do not tell a change of the collection ask for nothing.
    const topic = topicOf(owner);
    expect(await standin.broadcast(topic, "cambio", { kind: "note", action: "moved", id: "n1" })).toBe(1);
    expect(await standin.broadcast(topic, "cambio", { kind: "note", action: "added" })).toBe(1);
    expect(await standin.broadcast(topic, "otro", { kind: "note", action: "added", id: "n1" })).toBe(1);
    expect(await standin.broadcast(topic, "cambio", { kind: "link", action: "deleted", id: "l1" })).toBe(1);
    await until(() => reload.mock.calls.length === 3, "the reload for the valid message");
    await pause(200);
    expect(reload).toHaveBeenCalledTimes(3);
  });

  it("leaves the channel when stopped, and a join still to come does not happen", async () => {
    const owner = await signedIn();
    const reload = vi.fn();
    stop = subscribeCollectionChanges(owner, reload);
    await standin.waitForChannel(topicOf(owner));
    stop();
    await until(async () => (await members(owner)).length === 0, "the channel to be left");
    const heard = reload.mock.calls.length;
    await standin.addCollectionItem({ ...owner, content: "tarde" });

    // Stopped at once: it never joins.
    subscribeCollectionChanges(owner, reload)();
    await pause(300);
    expect(await members(owner)).toEqual([]);
    expect(reload).toHaveBeenCalledTimes(heard);
  });

  it("polls while the channel is refused", async () => {
    await signedIn();
    const other = await teacher("beto@escuela.edu");
    const reload = vi.fn();
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const theirs = { userId: other.teacherId, institutionId: other.institutionId! };
    stop = subscribeCollectionChanges(theirs, reload, { pollMs: 40 });
    await until(() => reload.mock.calls.length >= 3, "three polls");
    stop();
    stop = null;
    const polled = reload.mock.calls.length;
    await pause(150);
    expect(reload.mock.calls.length).toBe(polled);
    expect(await members(theirs)).toEqual([]);
    errors.mockRestore();
  });

  it("polls while the cloud is down and stops polling once the channel is joined again", async () => {
    const owner = await signedIn();
    const reload = vi.fn();
    stop = subscribeCollectionChanges(owner, reload, { pollMs: 50 });
    await standin.waitForChannel(topicOf(owner));
    await until(() => reload.mock.calls.length === 1, "the reload on joining");

    await standin.down();
    await until(() => reload.mock.calls.length >= 4, "polls while down");
    await standin.up();
    await standin.waitForChannel(topicOf(owner), 15_000);
    // Only the joined status stops the polling (and it reloads too): the count settles.
    await pause(200);
    const settled = reload.mock.calls.length;
    await pause(300);
    expect(reload.mock.calls.length).toBe(settled);

    await standin.addCollectionItem({ ...owner, content: "de vuelta" });
    await until(() => reload.mock.calls.length === settled + 1, "the change after the rejoin");
  }, 30_000);
});
