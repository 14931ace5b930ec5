// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { DisclosureCache, disclosureLine, type Disclosure } from "./disclosure";

const names: Record<string, string> = {
  m1: "Nelka Dev",
  m2: "Tomás Ruiz",
  m3: "Ana Lima",
};
const nameOf = (id: string) => names[id];

const d = (fields: Partial<Disclosure>): Disclosure => ({ agentId: "a1", ...fields });

describe("the note about who sees a message", () => {
  it.each([
    [
      "approvers by first name",
      d({ approval: { required: true, coveredInAdvance: false, approverIds: ["m1", "m2", "m3"] } }),
      "Scout: Nelka, Tomás or Ana approves first and sees this message.",
    ],
    [
      "one approver",
      d({ approval: { required: true, approverIds: ["m2"] } }),
      "Scout: Tomás approves first and sees this message.",
    ],
    [
      "no approvers named",
      d({ approval: { required: true, approverIds: [] } }),
      "Scout: Its owner approves first and sees this message.",
    ],
    [
      "covered in advance",
      d({ approval: { required: true, coveredInAdvance: true, approverIds: ["m1"] } }),
      "Scout: allowed in advance here.",
    ],
    [
      "another person's computer, with approval",
      d({
        approval: { required: true, approverIds: ["m1"] },
        otherPersonsComputer: true,
        runsOn: { computerName: "Nelka's laptop" },
      }),
      "Scout: Nelka approves first and sees this message; runs on Nelka's laptop, where its owner can see what it works on.",
    ],
    ["nothing to say", d({ approval: { required: false } }), ""],
  ])("%s", (_, disclosure, line) => {
    expect(disclosureLine([{ name: "Scout", disclosure }], nameOf)).toBe(line);
  });

  it("joins several agents and leaves out those that couldn't be read", () => {
    const line = disclosureLine(
      [
        { name: "Scout", disclosure: d({ approval: { required: true, coveredInAdvance: true } }) },
        { name: "Quill", disclosure: null },
        {
          name: "Wren",
          disclosure: d({ otherPersonsComputer: true, runsOn: { computerName: "ci-box" } }),
        },
      ],
      nameOf,
    );
    expect(line).toBe(
      "Scout: allowed in advance here. Wren: runs on ci-box, where its owner can see what it works on.",
    );
  });
});

describe("disclosure cache", () => {
  it("reads once a minute per agent and room, and a failure reads as nothing", async () => {
    let now = 0;
    const read = vi.fn(async (agentId: string, roomId: string | null) => {
      if (roomId === "bad") throw new Error("nope");
      return d({ agentId });
    });
    const cache = new DisclosureCache(read, () => now);
    await cache.get("a1", "r1");
    now = 59_999;
    await cache.get("a1", "r1");
    expect(read).toHaveBeenCalledTimes(1);
    await cache.get("a1", "r2");
    expect(read).toHaveBeenCalledTimes(2);
    now = 60_000;
    await cache.get("a1", "r1");
    expect(read).toHaveBeenCalledTimes(3);
    await expect(cache.get("a1", "bad")).resolves.toBeNull();
  });
});
