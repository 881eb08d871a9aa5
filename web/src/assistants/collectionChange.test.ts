import { describe, expect, it } from "vitest";
import { channelStatusStep, collectionTopic, parseCollectionChange } from "./collectionChange";

describe("parseCollectionChange", () => {
  const change = { kind: "note", action: "added", id: "n1" };

  it.each<[string, unknown, boolean]>([
    ["a broadcast with the change as payload", { type: "broadcast", event: "cambio", payload: change }, true],
    ["the change itself", change, true],
    ["a link deleted", { payload: { kind: "link", action: "deleted", id: "l1" } }, true],
    ["a changed note", { payload: { kind: "note", action: "changed", id: "n1" } }, true],
    ["another action", { payload: { ...change, action: "moved" } }, false],
    ["another kind", { payload: { ...change, kind: "file" } }, false],
    ["no id", { payload: { kind: "note", action: "added" } }, false],
    ["an empty id", { payload: { ...change, id: "" } }, false],
    ["a numeric id", { payload: { ...change, id: 7 } }, false],
    ["a payload that is not an object", { payload: "cambio" }, false],
    ["a null payload", { payload: null }, false],
    ["nothing", null, false],
    ["a list", [change], false],
  ])("%s counts: %s", (_case, message, counts) => {
    expect(parseCollectionChange(message) !== null).toBe(counts);
  });

  it("answers the change's fields alone", () => {
    expect(parseCollectionChange({ payload: { ...change, extra: 1 } })).toEqual(change);
  });
});

describe("channelStatusStep", () => {
  it.each<[string, boolean, { polling: boolean; reload: boolean }]>([
    ["SUBSCRIBED", false, { polling: false, reload: true }],
    ["SUBSCRIBED", true, { polling: false, reload: true }],
    ["CHANNEL_ERROR", false, { polling: true, reload: false }],
    ["TIMED_OUT", false, { polling: true, reload: false }],
    ["CHANNEL_ERROR", true, { polling: true, reload: false }],
    ["CLOSED", true, { polling: true, reload: false }],
    ["CLOSED", false, { polling: false, reload: false }],
  ])("%s while polling is %s", (status, polling, step) => {
    expect(channelStatusStep(status, polling)).toEqual(step);
  });
});

it("names the owner's channel", () => {
  expect(collectionTopic({ userId: "u-1", institutionId: "i-1" })).toBe("tessaro:usuario:u-1");
});
