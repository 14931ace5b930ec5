import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { conversation, member } from "../../../lib/live/testing";
import type { Conversation, Member } from "../../../lib/live";
import {
  NOW,
  Providers,
  fakeWorkspace,
  mira,
  quill,
  rooms,
  scout,
  systemMessage,
  tomas,
} from "../capability/testing";
import { GuidelineCard } from "./GuidelineCard";
import { GuidelineDialogHost, GuidelineLine, openGuidelineDialog } from "./GuidelineLine";
import { HowAgentsRespond } from "./HowAgentsRespond";
import {
  counter,
  isLong,
  responderCandidates,
  responderNote,
  responderOptions,
  systemLine,
} from "./texts";

const live = vi.hoisted(() => ({ workspace: {} as unknown }));
vi.mock("../../../lib/live", async (original) => ({
  ...(await original<typeof import("../../../lib/live")>()),
  useWorkspace: () => live.workspace,
}));

const lookups = {
  meId: "m-mira",
  member: (id: string | null | undefined) => (id ? members.get(id) : undefined),
  canUseAgent: (id: string) => id !== "a-private",
};
const job = member({
  id: "a-reporter",
  kind: "agent",
  displayName: "Daily",
  handle: "daily",
  agent: { ownerMemberId: "m-mira", job: "status_reporter" },
});
const hidden = member({
  id: "a-hidden",
  kind: "agent",
  displayName: "Ghost",
  handle: "ghost",
  hidden: true,
});
const unshared = member({
  id: "a-private",
  kind: "agent",
  displayName: "Vault",
  handle: "vault",
  agent: { ownerMemberId: "m-tomas" },
});

const members = new Map([mira, tomas, scout, quill, unshared].map((m) => [m.id, m]));

describe("the guideline's counter and clipping", () => {
  it.each([
    ["", "0 / 4,000 · Markdown", false],
    ["x".repeat(4000), "4,000 / 4,000 · Markdown", false],
    ["x".repeat(4001), "4,001 / 4,000 · Markdown", true],
  ])("counts %#", (text, shown, over) => {
    expect(counter(text)).toEqual({ text: shown, over });
  });

  it.each([
    ["x".repeat(420), false],
    ["x".repeat(421), true],
    [Array(8).fill("- a").join("\n"), false],
    [Array(9).fill("- a").join("\n"), true],
  ])("clips a long one %#", (text, long) => {
    expect(isLong(text)).toBe(long);
  });
});

describe("the guideline and responder lines", () => {
  it.each([
    [
      { event: "guideline_updated", actorId: "m-mira" },
      "You updated the guideline for agents",
      true,
    ],
    [
      { event: "guideline_updated", actorId: "m-tomas", cleared: true },
      "Tomás cleared the guideline for agents",
      false,
    ],
    [
      { event: "responder_changed", actorId: "m-tomas", agentId: "a-quill" },
      "Tomás set @quill to answer here",
      false,
    ],
    [
      { event: "responder_changed", actorId: "m-mira", agentId: "a-hidden" },
      "You set an agent to answer here",
      false,
    ],
    [
      { event: "responder_changed", actorId: "m-tomas", agentId: null },
      "Tomás set agents here to answer only when mentioned",
      false,
    ],
  ])("%j reads %j", (system, text, view) => {
    const all = new Map([...members, [hidden.id, hidden]]);
    expect(systemLine(system, "m-mira", (id) => (id ? all.get(id) : undefined))).toEqual({
      text,
      view,
    });
  });
});

describe("who may answer in a room", () => {
  const agents = [quill, scout, job, hidden, unshared];

  it("keeps usable agents without a job, and in a private room only those in it", () => {
    expect(responderCandidates(rooms.general, agents, lookups).map((a) => a.id)).toEqual([
      "a-quill",
      "a-scout",
    ]);
    expect(responderCandidates(rooms.design, agents, lookups).map((a) => a.id)).toEqual([
      "a-quill",
    ]);
  });

  it("lists the current default first when it isn't a candidate, naming others' agents", () => {
    const room = conversation({ ...rooms.general, answerAgentId: "a-private" });
    const candidates = responderCandidates(room, agents, lookups);
    expect(responderOptions(room, candidates, lookups)).toEqual([
      { value: "a-private", label: "Vault · @vault · Tomás's" },
      { value: "a-quill", label: "Quill · @quill · Tomás's" },
      { value: "a-scout", label: "Scout · @scout" },
    ]);
  });

  it.each([
    [
      "a private room with no agent",
      { ...rooms.design, agents: [] },
      [],
      false,
      "Add an agent to this room first: in a private room, only agents in it can answer.",
    ],
    [
      "a public room with none shared",
      rooms.general,
      [],
      false,
      "No agent is shared with you yet.",
    ],
    [
      "a default not shared with the viewer",
      { ...rooms.general, answerAgentId: "a-private" },
      [quill],
      true,
      "Vault isn't shared with you, so it won't answer your messages here. Mention another agent instead.",
    ],
    [
      "a default answering",
      { ...rooms.general, answerAgentId: "a-quill" },
      [quill],
      true,
      "Its owner's sharing and approval settings still apply to everyone who posts.",
    ],
    [
      "answering only when mentioned",
      rooms.general,
      [quill],
      false,
      "Mention an agent with @ to put it to work here.",
    ],
  ] as const)("notes %s", (_, room, candidates, defaultMode, note) => {
    expect(
      responderNote(room as Conversation, candidates as readonly Member[], defaultMode, lookups),
    ).toBe(note);
  });
});

function setup(opts: Parameters<typeof fakeWorkspace>[0] = {}) {
  cleanup();
  const ws = fakeWorkspace(opts);
  live.workspace = ws.value;
  return ws;
}

const click = (name: string) =>
  act(async () => fireEvent.click(screen.getByRole("button", { name })));

describe("the guideline card", () => {
  it("writes a guideline, refusing one over 4,000 characters, and saves with Ctrl+Enter", async () => {
    const ws = setup();
    ws.answer("PUT", "/api/rooms/r-general/guideline", (body: { text: string }) => ({
      ...rooms.general,
      guideline: { text: body.text, updatedBy: "m-mira", updatedAt: NOW.toISOString() },
    }));
    render(
      <Providers>
        <GuidelineCard room={rooms.general} />
      </Providers>,
    );
    expect(
      screen.getByText(
        "Every agent working in #general is told this, alongside its own instructions.",
      ),
    ).toBeInTheDocument();
    expect(screen.getByText(/^No guideline yet\./)).toBeInTheDocument();
    await click("Write one");
    const area = screen.getByRole("textbox", { name: "Guideline for agents" });
    expect(area.getAttribute("placeholder")?.split("\n")).toHaveLength(4);
    expect(screen.getByRole("button", { name: "Save" })).toBeDisabled();
    expect(screen.queryByRole("button", { name: "Clear" })).toBeNull();

    fireEvent.change(area, { target: { value: "x".repeat(4001) } });
    expect(screen.getByText("4,001 / 4,000 · Markdown")).toHaveClass("pm-guideline__count--over");
    expect(screen.getByRole("button", { name: "Save" })).toBeDisabled();
    fireEvent.keyDown(area, { key: "Enter", ctrlKey: true });
    expect(ws.calls).toEqual([]);

    fireEvent.change(area, { target: { value: "- Answer in **short** bullets.\n" } });
    await act(async () => fireEvent.keyDown(area, { key: "Enter", ctrlKey: true }));
    expect(ws.calls).toEqual([
      {
        method: "PUT",
        path: "/api/rooms/r-general/guideline",
        body: { text: "- Answer in **short** bullets." },
      },
    ]);
    expect(ws.upsertConversation).toHaveBeenCalledWith(
      expect.objectContaining({
        id: "r-general",
        guideline: expect.objectContaining({ text: "- Answer in **short** bullets." }),
      }),
    );
    expect(screen.getByRole("status")).toHaveTextContent(
      "Guideline saved. Agents here follow it from their next run.",
    );
    expect(screen.queryByRole("textbox")).toBeNull();
  });

  it("renders the guideline as Markdown, clipped when long, and clears it", async () => {
    const text = [
      "**Staging** first.",
      "<img src=x onerror=alert(1)>",
      ...Array(8).fill("- more"),
    ].join("\n");
    const room = conversation({
      ...rooms.general,
      guideline: {
        text,
        updatedBy: "m-tomas",
        updatedAt: new Date(2026, 5, 10, 9, 5).toISOString(),
      },
    });
    const ws = setup();
    ws.answer("PUT", "/api/rooms/r-general/guideline", { ...room, guideline: null });
    render(
      <Providers>
        <GuidelineCard room={room} now={NOW} />
      </Providers>,
    );
    const card = screen.getByRole("region", { name: "Guideline for agents" });
    expect(within(card).getByText("Staging").tagName).toBe("STRONG");
    expect(card.querySelector("img[onerror]")).toBeNull();
    expect(card.querySelector(".pm-guideline__text--clipped")).not.toBeNull();
    await click("Show all");
    expect(card.querySelector(".pm-guideline__text--clipped")).toBeNull();
    expect(screen.getByRole("button", { name: "Show less" })).toBeInTheDocument();
    expect(card).toHaveTextContent("Updated by Tomás · 9:05 AM");

    await click("Edit");
    await click("Clear");
    expect(ws.calls.at(-1)?.body).toEqual({ text: "" });
    expect(screen.getByRole("status")).toHaveTextContent("Guideline cleared");
  });

  it("keeps the text being written when saving fails", async () => {
    const ws = setup();
    ws.answer(
      "PUT",
      "/api/rooms/r-general/guideline",
      new Error("Only room members can change this."),
    );
    render(
      <Providers>
        <GuidelineCard room={rooms.general} />
      </Providers>,
    );
    await click("Write one");
    fireEvent.change(screen.getByRole("textbox"), { target: { value: "Be brief." } });
    await click("Save");
    expect(screen.getByRole("alert")).toHaveTextContent("Only room members can change this.");
    expect(screen.getByRole("textbox")).toHaveValue("Be brief.");
  });

  it("opens as a dialog for a direct message, and from a line's View", async () => {
    const ws = setup();
    ws.answer("PUT", "/api/rooms/d-1/guideline", { ...rooms.dm, guideline: { text: "Be brief." } });
    render(
      <Providers>
        <GuidelineDialogHost />
        <GuidelineLine
          message={systemMessage("guideline_updated", { actorId: "m-tomas" }, "", "r-general")}
        />
      </Providers>,
    );
    expect(screen.queryByRole("dialog")).toBeNull();
    act(() => openGuidelineDialog(rooms.dm));
    // The dialog is a chunk of its own, fetched when first opened.
    const dialog = await screen.findByRole("dialog", { name: "Guideline for agents" });
    expect(dialog).toHaveTextContent("Every agent working in this conversation is told this");
    fireEvent.change(within(dialog).getByRole("textbox"), { target: { value: "Be brief." } });
    await act(async () => fireEvent.click(within(dialog).getByRole("button", { name: "Save" })));
    expect(ws.calls.at(-1)).toEqual({
      method: "PUT",
      path: "/api/rooms/d-1/guideline",
      body: { text: "Be brief." },
    });
    expect(screen.queryByRole("dialog")).toBeNull();

    expect(screen.getByText("Tomás updated the guideline for agents")).toBeInTheDocument();
    await click("View");
    expect(screen.getByRole("dialog", { name: "Guideline for agents" })).toHaveTextContent(
      "#general",
    );
  });
});

describe("How agents respond", () => {
  function showRoom(room: Conversation, agents: Member[], fail = false) {
    const ws = setup({ members: [mira, tomas, ...agents] });
    ws.answer("PUT", `/api/rooms/${room.id}/responder`, (body: { agentId: string | null }) =>
      fail
        ? Promise.reject(new Error("You can't change this room."))
        : { ...room, answerAgentId: body.agentId },
    );
    render(
      <Providers>
        <HowAgentsRespond room={room} />
      </Providers>,
    );
    return ws;
  }
  const choose = (name: string) =>
    act(async () => fireEvent.click(screen.getByRole("radio", { name: new RegExp(`^${name}`) })));

  it("sets the one candidate at once", async () => {
    const ws = showRoom(rooms.general, [scout]);
    expect(screen.getByText("Mention an agent with @ to put it to work here.")).toBeInTheDocument();
    await choose("A default agent answers");
    expect(ws.calls).toEqual([
      { method: "PUT", path: "/api/rooms/r-general/responder", body: { agentId: "a-scout" } },
    ]);
    expect(screen.getByRole("status")).toHaveTextContent("Scout answers in #general now");
  });

  it("waits for a pick among two, and turns back to mentions with null", async () => {
    const ws = showRoom(rooms.general, [scout, quill]);
    await choose("A default agent answers");
    expect(ws.calls).toEqual([]);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Default agent" })));
    await act(async () =>
      fireEvent.click(screen.getByRole("option", { name: "Quill · @quill · Tomás's" })),
    );
    expect(ws.calls.at(-1)?.body).toEqual({ agentId: "a-quill" });

    cleanup();
    const set = showRoom(conversation({ ...rooms.general, answerAgentId: "a-quill" }), [
      scout,
      quill,
    ]);
    expect(screen.getByRole("radio", { name: /^A default agent answers/ })).toBeChecked();
    await choose("Only when mentioned");
    expect(set.calls.at(-1)?.body).toEqual({ agentId: null });
    expect(screen.getByRole("status")).toHaveTextContent(
      "Agents in #general answer only when mentioned",
    );
  });

  it("returns to what the room has when the change fails", async () => {
    showRoom(rooms.general, [scout], true);
    await choose("A default agent answers");
    expect(screen.getByRole("alert")).toHaveTextContent("You can't change this room.");
    expect(screen.getByRole("radio", { name: /^Only when mentioned/ })).toBeChecked();
  });

  it("offers no default without a candidate", () => {
    showRoom({ ...rooms.design, agents: [] }, [quill]);
    expect(screen.getByRole("radio", { name: /^A default agent answers/ })).toBeDisabled();
    expect(
      screen.getByText(
        "Add an agent to this room first: in a private room, only agents in it can answer.",
      ),
    ).toBeInTheDocument();
  });
});
