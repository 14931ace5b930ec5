// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { ApiError } from "../lib/api/errors";
import { RoomProjects } from "./roomProjects";

const notLinked = () => new ApiError("This room isn’t linked to a project.", 404);

describe("RoomProjects", () => {
  it("asks once per room, and takes a 404 as no project", async () => {
    const cache = new RoomProjects();
    const ask = vi.fn(async (roomId: string) => {
      if (roomId === "r-free") throw notLinked();
      return { id: "p1", name: "Atlas", extra: true };
    });
    cache.want("r1", ask);
    cache.want("r1", ask);
    cache.want("r-free", ask);
    await vi.waitFor(() => expect(cache.get("r-free")).toBeNull());
    expect(cache.get("r1")).toEqual({ id: "p1", name: "Atlas" });
    cache.want("r1", ask);
    expect(ask).toHaveBeenCalledTimes(2);
  });

  it("keeps what it knew through a failed ask, and asks a failed room again", async () => {
    const cache = new RoomProjects();
    await cache.load("r1", async () => ({ id: "p1", name: "Atlas" }));
    await cache.load("r1", async () => {
      throw new Error("offline");
    });
    expect(cache.get("r1")).toEqual({ id: "p1", name: "Atlas" });
    const ask = vi.fn(async () => {
      throw new Error("offline");
    });
    cache.want("r2", ask);
    await vi.waitFor(() => expect(ask).toHaveBeenCalledTimes(1));
    await Promise.resolve();
    cache.want("r2", ask);
    await vi.waitFor(() => expect(ask).toHaveBeenCalledTimes(2));
    expect(cache.get("r2")).toBeUndefined();
  });

  it("after a project change asks again, showing the old answer until the new one", async () => {
    const cache = new RoomProjects();
    const heard = vi.fn();
    cache.subscribe(heard);
    await cache.load("r1", async () => ({ id: "p1", name: "Atlas" }));
    cache.invalidate();
    expect(cache.get("r1")).toEqual({ id: "p1", name: "Atlas" });
    let unlink!: () => void;
    cache.want("r1", () => new Promise((_, fail) => (unlink = () => fail(notLinked()))));
    unlink();
    await vi.waitFor(() => expect(cache.get("r1")).toBeNull());
    expect(heard).toHaveBeenCalledTimes(2);
  });

  it("takes only the latest answer for a room", async () => {
    const cache = new RoomProjects();
    let first!: (v: unknown) => void;
    const slow = cache.load("r1", () => new Promise((done) => (first = done)));
    await cache.load("r1", async () => ({ id: "p2", name: "Borealis" }));
    first({ id: "p1", name: "Atlas" });
    await slow;
    expect(cache.get("r1")).toEqual({ id: "p2", name: "Borealis" });
  });
});
