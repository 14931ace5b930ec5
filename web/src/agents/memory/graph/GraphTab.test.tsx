import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createApi } from "../../../lib/api/client";
import { installFakeFetch, type FakeFetch } from "../../../lib/api/testing";
import type { Me } from "../../../lib/api/types";
import { WorkspaceProvider } from "../../../lib/live";
import { FakePage, fakeSockets, member } from "../../../lib/live/testing";
import type { Episode, MemoryRecord } from "../types";
import { MemoryContext, type MemoryContextValue } from "../view/context";
import { GraphTab } from "./GraphTab";
import { graphKeep } from "./layout";

const workspace = { id: "w-1", name: "Atlas", capabilities: { features: [], files: true } };
const viewer = member({ id: "m-mira", displayName: "Mira Olsen" });
const tomas = member({ id: "m-tomas", displayName: "Tomás Ruiz" });
const scout = member({ id: "m-scout", displayName: "Scout", kind: "agent" });
const me: Me = {
  user: { id: "u-1", name: "Mira Olsen", email: "mira@example.com" },
  workspace,
  workspaces: [],
  member: viewer,
};

const memories: MemoryRecord[] = [
  {
    id: "plan",
    content: "Tomás ships on Thursdays",
    source: "learned",
    learnedFrom: { id: "e-plan", kind: "thread", name: "Release plan", roomId: "r-general" },
    recallCount: 4,
    createdAt: "2026-03-01T10:00:00Z",
  },
  {
    id: "markup",
    content: '<img src=x onerror="alert(1)"> is not a picture',
    source: "person",
    addedBy: "m-tomas",
    kind: "preference",
    recallCount: 9,
    createdAt: "2026-03-02T10:00:00Z",
  },
];

const episodes: Episode[] = [
  {
    id: "e-plan",
    kind: "thread",
    name: "Thread “Release plan”",
    roomId: "r-general",
    startedAt: "2026-03-10T09:00:00Z",
    lastActivityAt: "2026-03-10T10:00:00Z",
    people: [{ memberId: "m-tomas", role: "answered" }],
  },
];

function context(fields: Partial<MemoryContextValue> = {}): MemoryContextValue {
  const names: Record<string, string> = { "m-mira": "Mira Olsen", "m-tomas": "Tomás Ruiz" };
  return {
    agent: scout,
    viewerId: "m-mira",
    isOwner: true,
    ownerName: "Mira",
    all: memories,
    live: memories,
    replaced: new Map(),
    episodes,
    numbers: null,
    people: [
      { id: "m-mira", name: "Mira Olsen" },
      { id: "m-tomas", name: "Tomás Ruiz" },
    ],
    name: (id) => names[id ?? ""] ?? "Someone",
    who: (id) => (id === "m-mira" ? "you" : (names[id ?? ""] ?? "someone")),
    member: (id) => [viewer, tomas, scout].find((m) => m.id === id),
    place: (roomId) =>
      roomId === "r-general"
        ? { label: "#general", private: false }
        : { label: "a conversation", private: true },
    actions: {} as MemoryContextValue["actions"],
    openEpisode: vi.fn(),
    showMemory: vi.fn(),
    openConversation: vi.fn(),
    ...fields,
  };
}

let fetch: FakeFetch;

afterEach(() => {
  cleanup();
  fetch.restore();
});

async function renderGraph(value: MemoryContextValue, server = "https://team.example.com") {
  fetch = installFakeFetch({
    "GET /api/workspace": { json: workspace },
    "GET /api/members": { json: [viewer, tomas, scout] },
    "GET /api/conversations": { json: [] },
    "GET /api/gateways": { json: [] },
  });
  const view = render(
    <WorkspaceProvider
      api={createApi(server, "tok", "w-1")}
      account={{ server, token: "tok", userId: "u-1", name: "Mira Olsen", email: "" }}
      me={me}
      options={{ socket: fakeSockets().factory, page: new FakePage() }}
    >
      <MemoryContext.Provider value={value}>
        <GraphTab />
      </MemoryContext.Provider>
    </WorkspaceProvider>,
  );
  await act(async () => {});
  return view;
}

const LABEL =
  "Scout's memory as a graph: 2 memories, 1 conversation, 1 person, 1 place. Arrow keys step through it; Enter shows what something connects to.";

describe("the graph tab", () => {
  it("steps through the nodes by keys, selects with Enter and goes back with Escape", async () => {
    const user = userEvent.setup();
    await renderGraph(context());
    const canvas = await screen.findByRole("listbox", { name: LABEL });
    const active = () =>
      document
        .getElementById(canvas.getAttribute("aria-activedescendant") ?? "")
        ?.getAttribute("aria-label");

    canvas.focus();
    await user.keyboard("{ArrowRight}");
    expect(active()).toBe('Preference: <img src=x onerror="alert(1)"> is not a picture');
    expect(screen.getByRole("tooltip")).toHaveTextContent("Preference · recalled 9 times");
    await user.keyboard("{ArrowDown}");
    expect(active()).toBe("Fact: Tomás ships on Thursdays");
    await user.keyboard("{End}");
    expect(active()).toBe("#general");
    await user.keyboard("{ArrowRight}");
    expect(active()).toBe('Preference: <img src=x onerror="alert(1)"> is not a picture');
    await user.keyboard("{ArrowLeft}");
    expect(active()).toBe("#general");
    await user.keyboard("{Home}{ArrowRight}{ArrowRight}");
    expect(active()).toBe("Thread “Release plan”");

    await user.keyboard("{Enter}");
    const panel = screen.getByRole("complementary", { name: "What it connects to" });
    expect(within(panel).getByRole("heading", { level: 3 })).toHaveTextContent(
      "Thread “Release plan”",
    );
    const people = within(panel).getByRole("heading", { name: "People" }).parentElement!;
    expect(people).toHaveTextContent("Tomás Ruiz");
    expect(people).toHaveTextContent("Answered");
    expect(screen.getByRole("option", { name: "Thread “Release plan”" })).toHaveAttribute(
      "aria-selected",
      "true",
    );

    await user.keyboard("{Escape}");
    expect(screen.getByRole("complementary", { name: "What it connects" })).toHaveTextContent(
      "Select anything to see what it connects to.",
    );
    // Memory text is drawn as text, never as markup.
    expect(document.querySelector("img")).toBeNull();
  });

  it("redraws for the layer and kind chips, and says when nothing is left to draw", async () => {
    const user = userEvent.setup();
    await renderGraph(context());
    await screen.findByRole("listbox", { name: LABEL });
    const layers = screen.getByRole("group", { name: "Layers" });
    await user.click(within(layers).getByRole("button", { name: "Conversations" }));
    expect(
      await screen.findByRole("listbox", {
        name: /2 memories, 0 conversations, 1 person, 1 place\./,
      }),
    ).toBeInTheDocument();
    // Without the thread, the learned memory links straight to its place.
    // A click without a press (d3's drag reads the press's window, which jsdom leaves out).
    fireEvent.click(screen.getByRole("option", { name: "Fact: Tomás ships on Thursdays" }));
    const panel = screen.getByRole("complementary", { name: "What it connects to" });
    expect(within(panel).getByRole("heading", { name: "Places" }).parentElement).toHaveTextContent(
      "#generalWhere it was learned",
    );

    const kinds = screen.getByRole("group", { name: "Kinds" });
    await user.click(within(kinds).getByRole("button", { name: /Facts/ }));
    await user.click(within(kinds).getByRole("button", { name: /Preferences/ }));
    await user.click(within(layers).getByRole("button", { name: "Conversations" }));
    // The thread is left, with its person and place.
    expect(
      await screen.findByRole("listbox", {
        name: /0 memories, 1 conversation, 1 person, 1 place\./,
      }),
    ).toBeInTheDocument();
    await user.click(within(layers).getByRole("button", { name: "Conversations" }));
    expect(
      await screen.findByText("Nothing to draw. Turn a kind or a layer back on."),
    ).toBeInTheDocument();
  });

  it("says when there is nothing to draw yet", async () => {
    await renderGraph(context({ all: [], live: [], episodes: [] }));
    expect(await screen.findByText("Nothing to draw yet.")).toBeInTheDocument();
  });

  it("draws a moved node where it was left when the tab opens again, on that server only", async () => {
    const value = context();
    const first = await renderGraph(value, "https://again.example.com");
    await screen.findByRole("listbox", { name: LABEL });
    const where = () =>
      screen.getByRole("option", { name: "Thread “Release plan”" }).getAttribute("transform");
    first.unmount();
    fetch.restore();
    // Where a drag left it.
    graphKeep("https://again.example.com", "w-1", "m-scout").positions.set("episode:e-plan", {
      x: 500,
      y: 400,
    });
    const second = await renderGraph(value, "https://again.example.com");
    await screen.findByRole("listbox", { name: LABEL });
    expect(where()).toBe("translate(500,400)");
    second.unmount();
    fetch.restore();
    await renderGraph(value, "https://other.example.com");
    await screen.findByRole("listbox", { name: LABEL });
    expect(where()).not.toBe("translate(500,400)");
  });
});
