import { act, cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { setFetch } from "../../../lib/api/http";
import type { Member } from "../../../lib/api/types";
import { conversation, member } from "../../../lib/live/testing";
import { FakeBridge, ME, huddle, mountHuddles, type MountOptions } from "../testing";
import { InviteDialog, agentSentence, guestNote } from "./InviteDialog";

afterEach(() => {
  cleanup();
  setFetch(null);
});

const person = (id: string, displayName: string) =>
  member({ id, displayName, handle: id.slice(2) });
const agent = (id: string, displayName: string, extra: Record<string, unknown> = {}): Member =>
  member({
    id,
    kind: "agent",
    displayName,
    handle: id.slice(2),
    agent: { ownerMemberId: ME, shareMode: "everyone", ...extra },
  });

const PEOPLE = [
  person("m-ana", "Ana Lima"),
  person("m-bo", "Bo Park"),
  person("m-cy", "Cy Moss"),
  person("m-dee", "Dee Ray"),
];

async function open(options: MountOptions = {}, initialTab?: "people" | "agents") {
  const onClose = vi.fn();
  const m = mountHuddles(null, {
    members: PEOPLE,
    conversations: [
      conversation({ id: "r-general", name: "general", memberIds: [ME, "m-ana", "m-bo", "m-dee"] }),
    ],
    huddle: { ringing: ["m-dee"] },
    ...options,
  });
  await m.join();
  m.rerender(<InviteDialog initialTab={initialTab} onClose={onClose} />);
  return { m, onClose };
}

// A row's name and note, without the portrait's initials.
const rowText = (el: Element) =>
  [...el.closest("label")!.querySelectorAll("span[class$=name], span[class$=note]")]
    .map((s) => s.textContent)
    .join(" · ");

const box = (name: RegExp) => screen.getByRole("checkbox", { name }) as HTMLInputElement;

describe("inviting people", () => {
  it("groups people in and outside the conversation, with those being rung held", async () => {
    await open();
    expect(screen.getByRole("dialog", { name: "Invite people to the huddle" })).toBeTruthy();
    expect(screen.queryByRole("tab")).toBeNull();
    const inside = screen.getByRole("list", { name: "In #general" });
    const outside = screen.getByRole("list", { name: "Not in #general" });
    expect(within(inside).getAllByRole("checkbox").map(rowText)).toEqual([
      "Bo Park",
      "Dee Ray · Being rung",
    ]);
    expect(within(outside).getByRole("checkbox", { name: /Cy Moss/ })).toBeTruthy();
    expect(screen.queryByRole("checkbox", { name: /Ana Lima/ })).toBeNull();
    expect(box(/Dee Ray/).disabled).toBe(true);

    fireEvent.change(screen.getByRole("searchbox", { name: "Search people" }), {
      target: { value: "CY" },
    });
    expect(screen.getAllByRole("checkbox")).toHaveLength(1);
    expect(screen.queryByRole("list", { name: /In #general/ })).toBeNull();
    fireEvent.change(screen.getByRole("searchbox"), { target: { value: "zed" } });
    expect(screen.getByText("Nobody matches.")).toBeTruthy();
  });

  it("notes who will come in as a guest", async () => {
    await open({
      members: [...PEOPLE, person("m-eve", "Eve Stone")],
    });
    fireEvent.click(box(/Cy Moss/));
    expect(
      screen.getByText(
        "Cy Moss isn't in #general. They'll join the huddle as a guest: in the call, without the conversation or the huddle's thread.",
      ),
    ).toBeTruthy();
    fireEvent.click(box(/Eve Stone/));
    expect(
      screen.getByText(/^Cy Moss and Eve Stone aren't in #general\. .* as guests:/),
    ).toBeTruthy();
  });

  it.each([
    [
      ["Kim"],
      "#design",
      "Kim isn't in #design. They'll join the huddle as a guest: in the call, without the conversation or the huddle's thread.",
    ],
    [
      ["Kim", "Lee", "Max"],
      "this conversation",
      "Kim, Lee and Max aren't in this conversation. They'll join the huddle as guests: in the call, without the conversation or the huddle's thread.",
    ],
    [[], "#design", null],
  ])("guestNote %j", (names, where, text) => {
    expect(guestNote(names, where)).toBe(text);
  });

  it("stops at 50 people and keeps the ticked ones removable", async () => {
    const many = Array.from({ length: 50 }, (_, i) =>
      person(`m-p${i}`, `Person ${String(i).padStart(2, "0")}`),
    );
    // 46 in the huddle, one rung: three more fill it.
    const participants = [ME, ...many.slice(0, 45).map((p) => p.id)].map((memberId) => ({
      memberId,
    }));
    await open({
      members: many,
      huddle: { participants, ringing: ["m-p45"] },
      conversations: [conversation({ id: "r-general", name: "general", memberIds: [ME] })],
    });
    for (const n of [46, 47, 48]) fireEvent.click(box(new RegExp(`Person ${n}`)));
    expect(screen.getByText("A huddle can have up to 50 people.")).toBeTruthy();
    expect(box(/Person 49/).disabled).toBe(true);
    expect(box(/Person 48/).disabled).toBe(false);
    expect(screen.getByRole("button", { name: "Invite 3" })).toBeTruthy();
    fireEvent.click(box(/Person 48/));
    expect(box(/Person 49/).disabled).toBe(false);
    expect(screen.queryByText("A huddle can have up to 50 people.")).toBeNull();
  });

  it("rings the ticked people, confirms and closes", async () => {
    const invited = huddle({ participants: [{ memberId: ME }], ringing: ["m-bo", "m-cy"] });
    const { m, onClose } = await open({ routes: { "POST /api/huddles/h-1/people": invited } });
    fireEvent.click(box(/Bo Park/));
    expect(screen.getByRole("button", { name: "Invite" })).toBeTruthy();
    fireEvent.click(box(/Cy Moss/));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Invite 2" })));
    expect(m.sent.find((s) => s.path === "/api/huddles/h-1/people")?.body).toEqual({
      memberIds: ["m-bo", "m-cy"],
    });
    expect(screen.getByText("Ringing Bo and Cy.")).toBeTruthy();
    expect(onClose).toHaveBeenCalled();
  });

  it("stays open with the failure shown when the invitation fails", async () => {
    const { onClose } = await open({
      routes: {
        "POST /api/huddles/h-1/people": () => {
          throw new Error("Bo can't be rung right now.");
        },
      },
    });
    fireEvent.click(box(/Bo Park/));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Invite" })));
    expect(screen.getByRole("alert").textContent).toContain("Bo can't be rung right now.");
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Invite" })).toHaveProperty("disabled", false);
  });

  it("says when everyone is already in", async () => {
    await open({
      members: [person("m-ana", "Ana Lima")],
      huddle: { ringing: [] },
    });
    expect(screen.getByText("Everyone here is already in the huddle.")).toBeTruthy();
  });
});

describe("agentSentence", () => {
  const base =
    "Ada will hear everyone in the huddle and answer when someone says its name. Work it's asked to do goes in the huddle's thread, in your name. It uses your call minutes";
  it.each([
    [{ running: 0, minutesLeft: null, bringsInto: null }, `${base}, and leaves when you do.`],
    [
      { running: 1, minutesLeft: 42, bringsInto: null },
      `${base}, as the agent you added already does, at the same time: 42 left today, and leaves when you do.`,
    ],
    [
      { running: 2, minutesLeft: null, bringsInto: "#secret" },
      `${base}, as the 2 agents you added already do, at the same time, and leaves when you do. Adding it brings it into #secret, where it sees this huddle and its thread, and only what's said from now on.`,
    ],
  ])("%o", (parts, text) => {
    expect(agentSentence({ name: "Ada", ...parts })).toBe(text);
  });
});

describe("adding agents", () => {
  const AGENTS = [
    agent("a-ada", "Ada"),
    agent("a-bo", "Bo"),
    agent("a-cy", "Cy"),
    agent("a-stand", "Stand-in", { job: "stand_in" }),
    agent("a-theirs", "Theirs", { ownerMemberId: "m-ana", shareMode: "owner" }),
  ];
  const secret = (memberIds: string[]) =>
    conversation({ id: "r-general", name: "secret", private: true, memberIds });
  const bridges: FakeBridge[] = [];
  const agentsOn = (over: MountOptions = {}): MountOptions => ({
    members: [...PEOPLE, ...AGENTS],
    features: ["huddle-agents"],
    voice: true,
    extensions: {
      createBridge: ({ agent: a, huddle: h }) => {
        const bridge = new FakeBridge(a.id, h.id);
        bridges.push(bridge);
        return bridge;
      },
    },
    ...over,
  });

  it("offers the agents tab with the usable agents, those outside a private room last", async () => {
    await open(
      agentsOn({
        conversations: [secret([ME, "m-ana", "a-cy"])],
      }),
      "agents",
    );
    expect(screen.getByRole("dialog", { name: "Add to the huddle" })).toBeTruthy();
    expect(screen.getByRole("tab", { name: "Agents" }).getAttribute("aria-selected")).toBe("true");
    expect(screen.getAllByRole("radio").map(rowText)).toEqual(["Cy", "Ada", "Bo"]);
    fireEvent.click(screen.getByRole("radio", { name: /Cy/ }));
    expect(screen.getByText(/^Cy will hear everyone/).textContent).not.toContain(
      "Adding it brings",
    );
    fireEvent.click(screen.getByRole("radio", { name: /Ada/ }));
    expect(screen.getByText(/^Ada will hear everyone/).textContent).toContain(
      "Adding it brings it into #secret, where it sees this huddle and its thread",
    );
  });

  it("brings the agent into the private conversation first, then adds it", async () => {
    const { m, onClose } = await open(
      agentsOn({
        conversations: [secret([ME, "m-ana"])],
        routes: {
          "POST /api/rooms/r-general/agents": secret([ME, "m-ana", "a-ada"]),
        },
      }),
      "agents",
    );
    fireEvent.click(screen.getByRole("radio", { name: /Ada/ }));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Add Ada" })));
    expect(m.sent.find((s) => s.path === "/api/rooms/r-general/agents")?.body).toEqual({
      agentId: "a-ada",
      scope: "none",
    });
    expect(m.live().store.getState().conversations.get("r-general")?.memberIds).toContain("a-ada");
    expect(m.huddles().bridges.map((b) => b.agentId)).toEqual(["a-ada"]);
    expect(onClose).toHaveBeenCalled();
  });

  it("stops when bringing the agent in fails", async () => {
    const { m, onClose } = await open(
      agentsOn({
        conversations: [secret([ME, "m-ana"])],
        routes: {
          "POST /api/rooms/r-general/agents": () => {
            throw new Error("Ada can't join #secret.");
          },
        },
      }),
      "agents",
    );
    fireEvent.click(screen.getByRole("radio", { name: /Ada/ }));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Add Ada" })));
    expect(screen.getByRole("alert").textContent).toContain("Ada can't join #secret.");
    expect(m.huddles().bridges).toEqual([]);
    expect(onClose).not.toHaveBeenCalled();
  });

  it("adds straight away in an open room", async () => {
    const { m } = await open(agentsOn(), "agents");
    fireEvent.click(screen.getByRole("radio", { name: /Bo/ }));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Add Bo" })));
    expect(m.sent.some((s) => s.path.endsWith("/agents"))).toBe(false);
    expect(m.huddles().bridges.map((b) => b.agentId)).toEqual(["a-bo"]);
  });

  it("shows the three-agents limit, counting a bridge still starting", async () => {
    const { m, onClose } = await open(
      agentsOn({
        huddle: {
          agents: [
            { agentId: "a-ada", addedBy: "m-ana", connected: true },
            { agentId: "a-bo", addedBy: "m-ana", connected: true },
          ],
        },
      }),
      "agents",
    );
    expect(screen.getAllByRole("radio").map(rowText)).toEqual(["Cy"]);
    act(() => m.huddles().addAgent("a-cy"));
    expect(
      screen.getByText(
        "Ada, Bo and Cy are in this huddle. A huddle has up to 3 agents at a time: remove one to add another.",
      ),
    ).toBeTruthy();
    // The dialog's own button, not the frame's close icon.
    const close = screen.getAllByRole("button", { name: "Close" }).find((b) => b.textContent);
    fireEvent.click(close!);
    expect(onClose).toHaveBeenCalled();
  });

  it.each([
    [
      "no agent is shared",
      [agent("a-theirs", "Theirs", { ownerMemberId: "m-ana", shareMode: "owner" })],
      "No agents are shared with you.",
    ],
    ["every agent is in", [agent("a-ada", "Ada")], "Every agent you may use is in this huddle."],
  ])("says when %s", async (_name, agents, text) => {
    await open(
      agentsOn({
        members: [...PEOPLE, ...agents],
        huddle: { agents: [{ agentId: "a-ada", addedBy: "m-ana", connected: true }] },
      }),
      "agents",
    );
    expect(screen.getByText(text)).toBeTruthy();
  });

  const VOICE_OFF =
    "Agents talk in huddles through the workspace's voice provider, and voice calls are off here.";
  it.each([
    ["owner", "Set up voice calls", "Turn them on to add an agent."],
    ["member", null, "A workspace owner can turn them on in Settings › Workspace › Voice calls."],
  ])("explains voice calls being off to a %s", async (role, button, text) => {
    const sent: unknown[] = [];
    const onBus = (event: Event) => sent.push((event as CustomEvent).detail);
    window.addEventListener("pellmora:open-settings", onBus);
    const { onClose } = await open(agentsOn({ voice: false, role }), "agents");
    expect(screen.getByText(`${VOICE_OFF} ${text}`)).toBeTruthy();
    if (button) {
      fireEvent.click(screen.getByRole("button", { name: button }));
      expect(sent).toEqual([{ tab: "workspace", workspaceSection: "voice" }]);
      expect(onClose).toHaveBeenCalled();
    } else {
      expect(screen.queryByRole("button", { name: "Set up voice calls" })).toBeNull();
    }
    window.removeEventListener("pellmora:open-settings", onBus);
  });
});
