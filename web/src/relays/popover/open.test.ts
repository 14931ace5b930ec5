import { conversation } from "../../lib/live/testing";
import type { Conversation } from "../../lib/live/types";
import { onBus } from "../../shell/bus";
import { openRelayConversation, type RelayOpenerWorld } from "./open";

const relayDm = (id: string, extra: Partial<Conversation> = {}) =>
  conversation({
    id,
    kind: "dm",
    purpose: "relay_dm",
    memberIds: ["m-me"],
    relay: { id: "rl-1", name: "Deploys" },
    ...extra,
  });

function world(held: Conversation[], answer: Conversation | Error) {
  const upserted: unknown[] = [];
  const asked: string[] = [];
  const live = {
    store: { getState: () => ({ conversations: new Map(held.map((c) => [c.id, c])) }) },
    viewer: { memberId: "m-me", handle: "nelka" },
    upsertConversation: (c: unknown) => upserted.push(c),
    api: {
      openRelayDm: (id: string) => {
        asked.push(id);
        return answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer);
      },
    },
  } as unknown as RelayOpenerWorld;
  return { live, upserted, asked };
}

let opened: unknown[] = [];
let stop = () => {};
beforeEach(() => {
  opened = [];
  stop = onBus("pellmora:open-conversation", (detail) => opened.push(detail));
});
afterEach(() => stop());

describe("opening a relay's conversation", () => {
  it("opens the one the viewer already has without asking the server", async () => {
    const { live, asked } = world([relayDm("d-1")], new Error("not asked"));
    expect(await openRelayConversation(live, "rl-1")).toBe("d-1");
    expect(asked).toEqual([]);
    expect(opened).toEqual([{ id: "d-1" }]);
  });

  it.each([
    ["archived", relayDm("d-old", { archivedAt: "2026-12-01T10:00:00Z" })],
    ["with another relay", relayDm("d-other", { relay: { id: "rl-2", name: "Uptime" } })],
    ["someone else's", relayDm("d-theirs", { memberIds: ["m-rina"] })],
    ["a plain direct message", conversation({ id: "d-plain", kind: "dm", memberIds: ["m-me"] })],
  ])("asks the server when the only one held is %s, and keeps its answer", async (_n, held) => {
    const fresh = relayDm("d-new");
    const { live, asked, upserted } = world([held], fresh);
    expect(await openRelayConversation(live, "rl-1")).toBe("d-new");
    expect(asked).toEqual(["rl-1"]);
    expect(upserted).toEqual([fresh]);
    expect(opened).toEqual([{ id: "d-new" }]);
  });

  it("opens nothing when the server refuses, and hands the failure on", async () => {
    const { live, upserted } = world([], new Error("This relay doesn't take direct messages."));
    await expect(openRelayConversation(live, "rl-1")).rejects.toThrow(
      "This relay doesn't take direct messages.",
    );
    expect(upserted).toEqual([]);
    expect(opened).toEqual([]);
  });
});
