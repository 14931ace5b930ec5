// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  approvalChoices,
  followSaved,
  sharingBody,
  sharingChanges,
  sharingFormOf,
  sharingLead,
  sharingMark,
  withPerson,
  type SharingForm,
} from "./rules";

const saved: SharingForm = {
  mode: "people",
  people: { tomas: "use", nelka: "manage" },
  requireApproval: false,
};

describe("the sharing form's changes", () => {
  it.each<[string, Partial<SharingForm>, number]>([
    ["nothing changed", {}, 0],
    ["the same people listed in another order", { people: { nelka: "manage", tomas: "use" } }, 0],
    ["a permission changed", { people: { tomas: "manage", nelka: "manage" } }, 1],
    ["a person added and one removed still counts once", { people: { ada: "use" } }, 1],
    ["the approval choice", { requireApproval: true }, 1],
    ["people and approval", { people: {}, requireApproval: true }, 2],
    ["Only me counts the mode alone, whatever else moved", { mode: "private", people: {} }, 1],
    ["Only me with approval flipped too", { mode: "private", requireApproval: true }, 1],
    ["Everyone ignores the people", { mode: "everyone", people: {} }, 1],
    ["Everyone with approval", { mode: "everyone", requireApproval: true }, 2],
  ])("%s", (_name, change, count) => {
    expect(sharingChanges(saved, { ...saved, ...change })).toBe(count);
  });

  it("counts the people when moving to Specific people from a mode that kept old shares", () => {
    const everyone: SharingForm = {
      mode: "everyone",
      people: { tomas: "use" },
      requireApproval: true,
    };
    expect(sharingChanges(everyone, { ...everyone, mode: "people" })).toBe(1);
    expect(sharingChanges(everyone, { ...everyone, mode: "people", people: {} })).toBe(2);
  });
});

describe("the sharing body", () => {
  it.each<[string, SharingForm, object]>([
    [
      "people, sorted by member, with the approval choice",
      { mode: "people", people: { tomas: "use", nelka: "manage" }, requireApproval: true },
      {
        mode: "people",
        people: [
          { memberId: "nelka", permission: "manage" },
          { memberId: "tomas", permission: "use" },
        ],
        requireApproval: true,
      },
    ],
    [
      "private sends no people and no approval",
      { mode: "private", people: { tomas: "use" }, requireApproval: true },
      { mode: "private", people: [] },
    ],
    [
      "everyone sends no people",
      { mode: "everyone", people: { tomas: "use" }, requireApproval: false },
      { mode: "everyone", people: [], requireApproval: false },
    ],
  ])("%s", (_name, form, body) => {
    expect(sharingBody(form)).toStrictEqual(body);
  });
});

describe("reading the saved agent", () => {
  it("drops the owner and unknown modes", () => {
    const form = sharingFormOf({
      shareMode: "team",
      ownerMemberId: "mira",
      requireApproval: true,
      shares: [
        { memberId: "mira", permission: "manage" },
        { memberId: "tomas", permission: "use" },
      ],
    });
    expect(form).toEqual({ mode: "private", people: { tomas: "use" }, requireApproval: true });
  });

  it("follows a new saved value only where the viewer hasn't changed the form", () => {
    const form = { ...saved, requireApproval: true };
    const after: SharingForm = { mode: "everyone", people: { ada: "use" }, requireApproval: false };
    expect(followSaved(saved, after, form)).toEqual({
      mode: "everyone",
      people: { ada: "use" },
      requireApproval: true,
    });
  });

  it("sets and clears a person's access", () => {
    expect(withPerson({ tomas: "use" }, "tomas", "none")).toEqual({});
    expect(withPerson({}, "nelka", "manage")).toEqual({ nelka: "manage" });
  });
});

describe("the section's texts", () => {
  it.each<[Parameters<typeof sharingMark>[0], string]>([
    [{ shareMode: "everyone", shares: [], ownerMemberId: "mira" }, "Everyone"],
    [
      {
        shareMode: "people",
        shares: [
          { memberId: "mira", permission: "manage" },
          { memberId: "tomas", permission: "use" },
          { memberId: "nelka", permission: "manage" },
        ],
        ownerMemberId: "mira",
      },
      "2",
    ],
    [{ shareMode: "people", shares: [], ownerMemberId: "mira" }, "Only you"],
    [
      {
        shareMode: "private",
        shares: [{ memberId: "tomas", permission: "use" }],
        ownerMemberId: "mira",
      },
      "Only you",
    ],
  ])("marks %j as %s", (record, mark) => {
    expect(sharingMark(record)).toBe(mark);
  });

  it("leads with the computer, runtime and what its access allows", () => {
    expect(sharingLead("Mira's laptop", "Claude Code", "read_only")).toBe(
      "Whoever asks, it runs on Mira's laptop with your Claude Code login. It can read files there, not change them.",
    );
    expect(sharingLead(null, "Codex", "full")).toBe(
      "Whoever asks, it runs on your computer with your Codex login. It can run any command there.",
    );
  });

  it("recommends asking first only with full access", () => {
    expect(approvalChoices("full")[1]!.detail).toBe(
      "You get Approve or Decline before it starts. Recommended with full access.",
    );
    expect(approvalChoices("edit")[1]!.detail).toBe("You get Approve or Decline before it starts.");
  });
});
