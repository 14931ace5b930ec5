import { LiveStore } from "./store";
import { HELD_ROOMS, HELD_ROWS, HELD_THREADS, RoomMemory, mergeNewest } from "./roomMemory";
import { message } from "./testing";
import type { Message } from "./types";

const room = (ids: string[], fields: Partial<Message> = {}) =>
  ids.map((id) => message({ id, roomId: "r-1", ...fields }));
const ids = (list: readonly Message[] | undefined) => list?.map((m) => m.id);
/** The same records as the server sends them again: equal, not the same objects. */
const again = (list: readonly Message[]) => list.map((m) => structuredClone(m));

describe("a newest page over what is held", () => {
  const held = room(["a", "b", "c", "d", "e"]);
  // Pages here are full at two messages; a shorter one is the room's whole history.
  const FULL = 2;

  it.each([
    {
      name: "reaching back into the held: older pages stay",
      page: [...again(held.slice(2)), ...room(["f"])],
      want: ["a", "b", "c", "d", "e", "f"],
      keptOlder: true,
    },
    {
      name: "one deleted meanwhile within its span goes, one new comes",
      page: [...again([held[2]!, held[4]!]), ...room(["f"])],
      want: ["a", "b", "c", "e", "f"],
      keptOlder: true,
    },
    {
      name: "a gap: the page stands alone",
      page: room(["x", "y"]),
      want: ["x", "y"],
      keptOlder: false,
    },
    {
      name: "a page short of a full one is the whole history, even where it overlaps",
      page: again(held.slice(4)),
      want: ["e"],
      keptOlder: false,
    },
  ])("$name", ({ page, want, keptOlder }) => {
    const merged = mergeNewest(held, page, FULL)!;
    expect(ids(merged.messages)).toEqual(want);
    expect(merged.keptOlder).toBe(keptOlder);
    // Records that didn't change keep their identity, so their rows aren't drawn again.
    for (const m of merged.messages) {
      const old = held.find((h) => h.id === m.id);
      if (old && page.some((p) => p.id === m.id)) expect(m).toBe(old);
    }
  });

  it("keeps what arrived live while the page was on its way, and changes nothing for an equal page", () => {
    const missed = room(["missed"]);
    const arrived = [...held, ...room(["live"])];
    expect(ids(mergeNewest(arrived, [...again(held.slice(3)), ...missed], FULL)!.messages)).toEqual(
      [...ids(held)!, "missed", "live"],
    );
    expect(mergeNewest(held, again(held.slice(1)), FULL)).toBeNull();
  });

  it("takes an edited record in place of the held one", () => {
    const edited = { ...structuredClone(held[4]!), body: "Changed", editedAt: "2025-01-02" };
    const merged = mergeNewest(held, [...again(held.slice(3, 4)), edited], FULL)!;
    expect(merged.messages[4]).toBe(edited);
    expect(merged.messages[3]).toBe(held[3]);
  });
});

describe("the rooms and threads held", () => {
  function opened(count: number, rows = 1) {
    const store = new LiveStore();
    const memory = new RoomMemory(store);
    for (let i = 0; i < count; i++) {
      const id = `r-${i}`;
      memory.landRoom(
        id,
        Array.from({ length: rows }, (_, n) => message({ id: `${id}-${n}`, roomId: id })),
      );
      store.setActive(id);
      memory.openedRoom(id);
    }
    return { store, memory };
  }

  it("lets the least recent rooms go beyond the count, and a reopened one becomes recent", () => {
    const { store, memory } = opened(HELD_ROOMS);
    memory.openedRoom("r-0");
    memory.landRoom("r-new", room(["n"]));
    memory.openedRoom("r-new");
    expect(store.roomMessages("r-0")).toBeDefined();
    expect(store.roomMessages("r-1")).toBeUndefined();
    expect(store.roomMessages("r-2")).toBeDefined();
  });

  it("lets rooms go beyond the rows, but never the one opened last", () => {
    const { store } = opened(3, HELD_ROWS / 2 + 1);
    expect(store.roomMessages("r-0")).toBeUndefined();
    expect(store.roomMessages("r-1")).toBeDefined();
    expect(store.roomMessages("r-2")).toBeDefined();

    const big = opened(1, HELD_ROWS + 5);
    expect(big.store.roomMessages("r-0")).toHaveLength(HELD_ROWS + 5);
  });

  it("keeps a thread's replies and their identities when it is loaded again unchanged, until threads opened since push it out", () => {
    const store = new LiveStore();
    const memory = new RoomMemory(store);
    const open = (rootId: string, replies: Message[]) => {
      memory.openedThread(rootId);
      memory.landThread(rootId, replies, null);
    };
    const replies = room(["t1", "t2"], { parentId: "root" });
    open("root", replies);
    const first = store.threadReplies("root");
    open("root", again(replies));
    expect(store.threadReplies("root")).toBe(first);

    for (let i = 1; i < HELD_THREADS; i++) open(`other-${i}`, []);
    expect(store.threadReplies("root")).toBe(first);
    open("newest", []);
    expect(store.threadReplies("root")).toBeUndefined();
  });
});
