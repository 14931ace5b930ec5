// @vitest-environment node
import { conversation, member } from "../../lib/live/testing";
import { ApiError } from "../../lib/api/errors";
import { runPrivateRoomCheck, THREAD_BRING_IN, type OutsiderChoice } from "./run";

const me = member({ id: "m-me", handle: "nelka" });
const tomas = member({ id: "m-tomas", handle: "tomas", displayName: "Tomás Ek" });
const scout = member({
  id: "a-scout",
  kind: "agent",
  handle: "scout",
  agent: { ownerMemberId: "m-me" },
});
const room = conversation({ id: "r-1", name: "launch", private: true, memberIds: ["m-me"] });

function setup(choice: OutsiderChoice, addFails = false) {
  const log: string[] = [];
  const toasts: { message: string; action?: string; onAction?: () => void }[] = [];
  const deps = {
    members: [me, tomas, scout],
    meId: "m-me",
    canUseAgent: () => true,
    ask: async (people: { id: string }[]) => {
      log.push(`ask ${people.map((p) => p.id).join(",")}`);
      return choice;
    },
    addMembers: async (roomId: string, ids: string[]) => {
      log.push(`add ${roomId} ${ids.join(",")}`);
      if (addFails) throw new ApiError("You can't add people here.", 403);
    },
    toast: (message: string, options?: { action?: string; onAction?: () => void }) =>
      toasts.push({ message, ...options }),
  };
  const run = (text: string, parentId: string | null = null) =>
    runPrivateRoomCheck(
      { conversation: room, text, parentId, bringIn: (brief) => log.push(`bring in: ${brief}`) },
      deps,
    );
  return { log, toasts, run };
}

describe("the private-room check", () => {
  // [text, choice, add fails, may send, what happened]
  const outcomes: [string, OutsiderChoice, boolean, boolean, string[]][] = [
    ["hello", "cancel", false, true, []],
    ["@tomas look", "cancel", false, false, ["ask m-tomas"]],
    ["@tomas look", "send", false, true, ["ask m-tomas"]],
    ["@tomas look", "add", false, true, ["ask m-tomas", "add r-1 m-tomas"]],
    ["@tomas look", "add", true, false, ["ask m-tomas", "add r-1 m-tomas"]],
    ["@scout price it", "cancel", false, false, ["bring in: @scout price it"]],
    // People first, then the agent is brought in instead of sending.
    [
      "@tomas @scout go",
      "add",
      false,
      false,
      ["ask m-tomas", "add r-1 m-tomas", "bring in: @tomas @scout go"],
    ],
    ["@tomas @scout go", "send", false, false, ["ask m-tomas", "bring in: @tomas @scout go"]],
    ["@tomas @scout go", "cancel", false, false, ["ask m-tomas"]],
  ];

  it.each(outcomes)(
    "%j, %s (add fails: %s) → sends: %s",
    async (text, choice, fails, sends, log) => {
      const s = setup(choice, fails);
      expect(await s.run(text)).toBe(sends);
      expect(s.log).toEqual(log);
      expect(s.toasts.map((t) => t.message)).toEqual(fails ? ["You can't add people here."] : []);
    },
  );

  it("in a thread, points to the conversation instead of opening the dialog", async () => {
    const s = setup("send");
    expect(await s.run("@scout have a look", "root-1")).toBe(false);
    expect(s.log).toEqual([]);
    expect(s.toasts).toHaveLength(1);
    expect(s.toasts[0]).toMatchObject({ message: THREAD_BRING_IN, action: "Open" });
    s.toasts[0]!.onAction!();
    expect(s.log).toEqual(["bring in: @scout have a look"]);
  });
});
