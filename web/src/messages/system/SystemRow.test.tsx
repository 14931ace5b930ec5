import { screen } from "@testing-library/react";
import { conversation, member, message } from "../../lib/live/testing";
import { renderInWorkspace, viewer, type MountedWorkspace } from "../row/testing";
import type { MessageRecord } from "../types";
import { SystemRow } from "./SystemRow";
import { systemView, type SystemLookups } from "./systemText";

const rina = member({ id: "m-rina", displayName: "Rina Solberg" });
const tomas = member({ id: "m-tomas", displayName: "Tomás Ruiz" });
const scout = member({
  id: "a-scout",
  kind: "agent",
  displayName: "Scout",
  agent: { ownerMemberId: "m-rina", shareMode: "everyone", runtime: "codex" },
});
const mine = member({
  id: "a-mine",
  kind: "agent",
  displayName: "Quill",
  agent: { ownerMemberId: "m-me", shareMode: "everyone", runtime: "codex" },
});
const people = new Map([viewer, rina, tomas, scout, mine].map((m) => [m.id, m]));

// 2:05 PM in New York.
const AT = "2025-05-01T18:05:00Z";
const event = (system: Record<string, unknown>, body = ""): MessageRecord => ({
  ...message({ roomId: "r-1", kind: "system", authorMemberId: null, body }),
  createdAt: AT,
  system: system as MessageRecord["system"],
});
const lookups = (fields: Partial<SystemLookups> = {}): SystemLookups => ({
  memberOf: (id) => (id ? people.get(id) : undefined),
  myId: "m-me",
  conversationKind: "room",
  now: new Date("2026-02-01T12:00:00Z"),
  ...fields,
});

describe("system event lines", () => {
  it.each([
    [
      "an evaluation",
      { event: "agent_eval", actorId: "m-rina", agentId: "a-scout", evalCases: 12 },
      {},
      {
        text: "Rina evaluated Scout · 12 cases · 2:05 PM",
        title:
          "Answers to Scout's evaluation cases aren't posted here: see its settings, under Versions.",
      },
    ],
    [
      "an evaluation of one case by an unknown agent",
      { event: "agent_eval", actorId: "m-rina", agentId: "a-gone", evalCases: [{ id: 1 }] },
      {},
      { text: "Rina evaluated An agent · 1 case · 2:05 PM" },
    ],
    [
      "a fresh session in an agent chat",
      { event: "chat_reset" },
      { conversationKind: "agent", chatAgentId: "a-scout" },
      {
        text: "New conversation · 2:05 PM",
        title: "Scout starts a fresh session from here. Everything above stays readable.",
      },
    ],
    [
      "a session picked up again",
      { event: "chat_switch", agentId: "a-scout" },
      {},
      {
        text: "Picked up again · Thursday, May 1st, 2025, 2:05 PM",
        title: "Picked up again: Scout continues this conversation's session.",
      },
    ],
    [
      "a session picked up again the day before",
      { event: "chat_switch", agentId: "a-scout" },
      { now: new Date("2025-05-02T15:00:00Z") },
      { text: "Picked up again · Yesterday, 2:05 PM" },
    ],
    [
      "people added by someone",
      { event: "people_added", actorId: "m-rina", memberIds: ["m-tomas", "m-me"] },
      {},
      { text: "Rina added Tomás and you" },
    ],
    [
      "people removed by the viewer",
      { event: "people_removed", actorId: "m-me", memberIds: ["m-rina", "m-tomas", "a-scout"] },
      {},
      { text: "You removed Rina, Tomás and Scout" },
    ],
    [
      "a person joining",
      { event: "person_joined", memberIds: ["m-tomas"] },
      {},
      { text: "Tomás joined" },
    ],
    ["the viewer leaving", { event: "person_left", actorId: "m-me" }, {}, { text: "You left" }],
    [
      "an agent brought into a room with a scope on another's computer",
      {
        event: "agent_joined",
        actorId: "m-rina",
        agentId: "a-scout",
        scopeLabel: "Reads #general",
      },
      {},
      {
        text: "Rina brought Scout into the room",
        scope: "Reads #general · runs on Rina's computer",
      },
    ],
    [
      "the viewer's own agent brought into a direct message",
      {
        event: "agent_joined",
        actorId: "m-me",
        agentId: "a-mine",
        scopeLabel: "This conversation",
      },
      { conversationKind: "dm" },
      { text: "You brought Quill into the conversation", scope: "This conversation" },
    ],
    [
      "an unknown agent removed",
      { event: "agent_left", actorId: "m-tomas", agentId: "a-gone", scopeLabel: "ignored" },
      {},
      { text: "Tomás removed An agent from the room", scope: null },
    ],
  ])("%s", (_name, system, extra, expected) => {
    expect(systemView(event(system), lookups(extra))).toMatchObject(expected);
  });

  it("hands cards to their areas", () => {
    for (const name of ["owner_ask", "automation_run", "public_link_request"]) {
      expect(systemView(event({ event: name }), lookups())).toEqual({ kind: "card", event: name });
    }
  });
});

describe("SystemRow", () => {
  let mounted: MountedWorkspace;
  afterEach(() => mounted.fetch.restore());
  const room = conversation({ id: "r-1", name: "general" });

  it("shows a card from its slot, else the server's sentence, never the raw record", async () => {
    const card = event({ event: "owner_ask", secret: "raw" }, "Rina asked **Scout's** owner");
    mounted = renderInWorkspace(<SystemRow message={card} conversation={room} />, {
      members: [viewer, rina, scout],
    });
    expect(await screen.findByText("Rina asked Scout's owner")).toBeInTheDocument();
    expect(document.body).not.toHaveTextContent("raw");

    mounted.rerender(<SystemRow message={card} conversation={room} />, {
      systemCard: (m) => <p>{`Card for ${m.id}`}</p>,
    });
    expect(screen.getByText(`Card for ${card.id}`)).toBeInTheDocument();
  });

  it("renders a paused chat's body as Markdown, and the scope line of an agent brought in", async () => {
    const paused = event({ event: "chat_paused" }, "Paused: *usage limit* reached");
    const joined = event({
      event: "agent_joined",
      actorId: "m-rina",
      agentId: "a-scout",
      scopeLabel: "Reads #general",
    });
    mounted = renderInWorkspace(
      <>
        <SystemRow message={paused} conversation={room} />
        <SystemRow message={joined} conversation={room} />
      </>,
      { members: [viewer, rina, scout] },
    );
    const emphasis = await screen.findByText("usage limit");
    expect(emphasis.tagName).toBe("EM");
    expect(screen.getByText("Rina brought Scout into the room")).toBeInTheDocument();
    expect(screen.getByText("Reads #general · runs on Rina's computer")).toBeInTheDocument();
    expect(document.getElementById(`message-${joined.id}`)).toHaveClass("pm-sysmsg");
  });
});
