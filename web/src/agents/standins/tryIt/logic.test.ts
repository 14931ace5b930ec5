// @vitest-environment node
import { member } from "../../../lib/live/testing";
import type { Conversation } from "../../../lib/live";
import { previewOf } from "../client";
import { NEW_PLAN, type Plan } from "../plan";
import {
  askerChoices,
  askerName,
  conversationChoices,
  previewAsk,
  resultView,
  type TryFields,
} from "./logic";

const FIELDS: TryFields = {
  message: "  Are we still launching on November 3?\n",
  place: "dms",
  roomId: "",
  asker: "Tomás",
};

const ONLY_DMS: Plan = { ...NEW_PLAN, places: ["dms"], instructions: "Point people to Joren." };

describe("the preview's body", () => {
  it.each([
    ["empty", ""],
    ["spaces and new lines", "  \n\t "],
  ])("refuses a %s message before asking", (_, message) => {
    expect(previewAsk({ ...FIELDS, message }, { agentId: "a-1" })).toEqual({
      problem: "Write a message to try it with.",
    });
  });

  it("asks as the stand-in with the trimmed text, the place, the conversation and the asker", () => {
    expect(previewAsk({ ...FIELDS, roomId: "r-launch" }, { agentId: "a-1" })).toEqual({
      ask: {
        body: "Are we still launching on November 3?",
        place: "dms",
        roomId: "r-launch",
        asker: "Tomás",
        agentId: "a-1",
      },
    });
  });

  it("while setting up, asks on the computer with only the plan's own fields, and no conversation as null", () => {
    const extra = { ...ONLY_DMS, id: "p-1", active: true } as Plan;
    const { ask } = previewAsk({ ...FIELDS, asker: "" }, { gatewayId: "g-laptop", plan: extra });
    expect(ask).toEqual({
      body: "Are we still launching on November 3?",
      place: "dms",
      roomId: null,
      asker: "A colleague",
      gatewayId: "g-laptop",
      plan: ONLY_DMS,
    });
    expect(ask).not.toHaveProperty("agentId");
  });
});

describe("the choices", () => {
  const tomas = member({ id: "m-tomas", displayName: "Tomás Berg" });
  const anna = member({ id: "m-anna", displayName: "Anna Reyes" });
  const me = member({ id: "m-me", displayName: "Nelka Dev" });

  it("offers a colleague first, then everyone else by name, and asks as their first name", () => {
    const choices = askerChoices([tomas, me, anna], "m-me");
    expect(choices.map((c) => c.label)).toEqual(["A colleague", "Anna Reyes", "Tomás Berg"]);
    const members = new Map([tomas, anna].map((m) => [m.id, m]));
    expect(askerName(members, "m-tomas")).toBe("Tomás");
    expect(askerName(members, "")).toBe("A colleague");
    // Someone who left since is asked about as a colleague.
    expect(askerName(members, "m-gone")).toBe("A colleague");
  });

  it("lists rooms as #name and direct messages by title, sorted, leaving out places it never replies in", () => {
    const conversations = [
      { id: "r-z", kind: "room", name: "zeta" },
      { id: "d-tomas", kind: "dm", memberIds: ["m-me", "m-tomas"] },
      { id: "r-a", kind: "room", name: "alpha" },
      { id: "d-notes", kind: "dm", purpose: "notes" },
      { id: "d-chat", kind: "dm", purpose: "agent_chat" },
      { id: "c-agent", kind: "agent", agentId: "a-1" },
      { id: "r-old", kind: "room", name: "old", archivedAt: "2025-01-01T00:00:00Z" },
    ] as Conversation[];
    const titles: Record<string, string> = { "d-tomas": "Tomás" };
    const choices = conversationChoices(conversations, (c) => titles[c.id] ?? "?");
    expect(choices).toEqual([
      { value: "", label: "No conversation" },
      { value: "r-a", label: "#alpha" },
      { value: "r-z", label: "#zeta" },
      { value: "d-tomas", label: "Tomás" },
    ]);
  });
});

describe("how an answer reads", () => {
  it.each([
    {
      name: "a reply that would go out",
      answer: { reply: "Yes, **still on**.", ranOn: "Mira's laptop" },
      stance: { warning: false, text: "A message like this would set it off right now." },
      said: { heading: "It would reply", kind: "reply", body: "Yes, **still on**." },
      notes: ["Ran on Mira's laptop. Nothing was posted."],
    },
    {
      name: "the away note when there is no reply",
      answer: { awayNote: "Mira is away until Monday.", reasons: [] },
      stance: { warning: false, text: "A message like this would set it off right now." },
      said: {
        heading: "It would post your away note",
        kind: "away_note",
        body: "Mira is away until Monday.",
      },
      notes: [],
    },
    {
      name: "reasons it wouldn't step in, joined by a blank",
      answer: {
        reasons: ["You're not away.", "It doesn't reply to group DMs in this plan."],
        reply: "Probably.",
        heldBack: true,
        notes: ["It would mention Joren."],
        ranOn: "Desk",
      },
      stance: {
        warning: true,
        text: "Right now it wouldn't step in: You're not away. It doesn't reply to group DMs in this plan.",
      },
      said: { heading: "It would reply", kind: "reply", body: "Probably." },
      notes: [
        "The answer check held its reply back: this is what it would say instead.",
        "It would mention Joren.",
        "Ran on Desk. Nothing was posted.",
      ],
    },
    {
      name: "an error and nothing to say",
      answer: { error: "Claude Code stopped early." },
      stance: { warning: false, text: "A message like this would set it off right now." },
      said: null,
      notes: [],
    },
  ])("$name", ({ answer, stance, said, notes }) => {
    const view = resultView(previewOf(answer));
    expect(view.stance).toEqual(stance);
    expect(view.said).toEqual(said);
    expect(view.notes).toEqual(notes);
    expect(view.error).toBe((answer as { error?: string }).error ?? null);
  });

  it("prefers the reply to the away note", () => {
    const view = resultView(previewOf({ reply: "On it.", awayNote: "Away." }));
    expect(view.said).toMatchObject({ heading: "It would reply", body: "On it." });
  });
});
