import { describe, expect, it } from "vitest";
import { FileWorkQueue } from "./fileWorkQueue";

describe("FileWorkQueue", () => {
  it("runs tasks one at a time, each after the earlier ones whether they failed or not", async () => {
    const queue = new FileWorkQueue();
    const order: string[] = [];
    let release!: () => void;
    const first = queue.enqueue(
      () =>
        new Promise<string>((resolve) => {
          order.push("first starts");
          release = () => resolve("one");
        }),
    );
    const second = queue.enqueue(async () => {
      order.push("second");
      throw new Error("falla");
    });
    const third = queue.enqueue(() => {
      order.push("third");
      return 3;
    });
    await Promise.resolve();
    expect(order).toEqual(["first starts"]);
    release();
    await expect(first).resolves.toBe("one");
    await expect(second).rejects.toThrow("falla");
    await expect(third).resolves.toBe(3);
    expect(order).toEqual(["first starts", "second", "third"]);
    await expect(queue.drained()).resolves.toBeUndefined();
  });
});
