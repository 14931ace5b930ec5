import { act, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { conversation, member } from "../lib/live/testing";
import {
  AGENT,
  ME,
  OTHER,
  ROOM,
  mountInWorkspace,
  restoreFetch,
} from "../messages/actions/testWorkspace";
import { onBus, sendBus } from "../shell/bus";
import { RoomsHost } from "./RoomsHost";

afterEach(restoreFetch);
vi.setConfig({ testTimeout: 15_000 });

const MINE = member({
  id: "a-mine",
  kind: "agent",
  handle: "quill",
  displayName: "Quill",
  agent: { ownerMemberId: ME.id },
});

async function openCreate(routes = {}) {
  const mounted = await mountInWorkspace(<RoomsHost />, {
    members: [ME, OTHER, AGENT, MINE],
    conversations: [
      ROOM,
      conversation({ id: "r-old", name: "old-plans", archivedAt: "2024-01-01" }),
    ],
    routes: { "GET /api/rooms/browse": { json: [{ id: "r-pub", name: "launch" }] }, ...routes },
  });
  act(() => sendBus("pellmora:create-room"));
  const dialog = await screen.findByRole("dialog", { name: "Create a room" });
  return { ...mounted, dialog, name: within(dialog).getByRole("textbox", { name: "Name" }) };
}

describe("Create a room", () => {
  it("hints, then says how the room is mentioned, then refuses taken names", async () => {
    const { dialog, name } = await openCreate();
    expect(
      within(dialog).getByText("Lowercase letters, numbers and dashes. Spaces become dashes."),
    ).toBeInTheDocument();
    expect(name).toHaveAttribute("maxlength", "50");

    await userEvent.type(name, "#Launch Plan!");
    expect(within(dialog).getByText("People and agents mention it as #launch-plan")).toBeVisible();

    // Taken: a room in the store, an archived one, and one only the public listing knows.
    for (const [typed, slug] of [
      ["General", "general"],
      ["old plans", "old-plans"],
      ["#launch", "launch"],
    ]) {
      await userEvent.clear(name);
      await userEvent.type(name, typed!);
      expect(within(dialog).getByRole("alert")).toHaveTextContent(
        `#${slug} is taken. Try another.`,
      );
    }
    await userEvent.clear(name);
    await userEvent.type(name, "launch plan -");
    expect(within(dialog).getByRole("alert")).toHaveTextContent("End it with a letter or number.");
  });

  it("says nothing is named until a creation is tried, then asks for a name", async () => {
    const { dialog, fetch } = await openCreate();
    expect(within(dialog).queryByRole("alert")).toBeNull();
    await userEvent.click(within(dialog).getByRole("button", { name: "Create room" }));
    expect(within(dialog).getByRole("alert")).toHaveTextContent("Give it a name.");
    expect(fetch.requests.filter((r) => r.method === "POST")).toHaveLength(0);
  });

  it("ignores a failed public listing: only the store's rooms count as taken", async () => {
    const { dialog, name } = await openCreate({
      "GET /api/rooms/browse": { status: 500, json: { error: "Down." } },
    });
    await userEvent.type(name, "launch");
    expect(within(dialog).queryByRole("alert")).toBeNull();
    expect(within(dialog).getByText("People and agents mention it as #launch")).toBeVisible();
  });

  it("creates a private room with people and agents, opens it and says who can see it", async () => {
    const created = conversation({ id: "r-new", name: "launch-plan", private: true });
    const { dialog, name, fetch, ws } = await openCreate({
      "POST /api/rooms": { json: created },
    });
    const opened: unknown[] = [];
    const stop = onBus("pellmora:open-conversation", (d) => opened.push(d));

    await userEvent.type(name, "Launch Plan");
    await userEvent.type(within(dialog).getByRole("textbox", { name: "Topic" }), "  Ship it  ");
    // Public first: no agents offered.
    expect(within(dialog).getByText(/Agents need no adding/)).toBeInTheDocument();
    expect(within(dialog).queryByRole("checkbox", { name: /Quill/ })).toBeNull();
    await userEvent.click(within(dialog).getByRole("radio", { name: /Private/ }));
    expect(within(dialog).getByText("Add people and agents")).toBeInTheDocument();
    await userEvent.type(
      within(dialog).getByRole("searchbox", { name: "Find people or agents" }),
      "@qu",
    );
    await userEvent.click(within(dialog).getByRole("checkbox", { name: /Quill/ }));
    await userEvent.clear(within(dialog).getByRole("searchbox"));
    await userEvent.click(within(dialog).getByRole("checkbox", { name: /Tomás/ }));
    await userEvent.click(within(dialog).getByRole("button", { name: "Create room" }));

    const post = fetch.requests.find((r) => r.method === "POST");
    expect(post?.body).toEqual({
      name: "launch-plan",
      topic: "Ship it",
      private: true,
      memberIds: [OTHER.id],
      agentIds: [MINE.id],
    });
    expect(
      await screen.findByText("Created #launch-plan. Only the people and agents in it can see it."),
    ).toBeInTheDocument();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(opened).toEqual([{ id: "r-new" }]);
    expect(ws().state.conversations.has("r-new")).toBe(true);
    stop();
  });

  it("sends no agents for a public room even when some were picked while private", async () => {
    const { dialog, name, fetch } = await openCreate({
      "POST /api/rooms": { json: conversation({ id: "r-new", name: "town" }) },
    });
    await userEvent.type(name, "town");
    await userEvent.click(within(dialog).getByRole("radio", { name: /Private/ }));
    await userEvent.click(within(dialog).getByRole("checkbox", { name: /Quill/ }));
    await userEvent.click(within(dialog).getByRole("radio", { name: /Public/ }));
    await userEvent.click(within(dialog).getByRole("button", { name: "Create room" }));
    expect(fetch.requests.find((r) => r.method === "POST")?.body).toMatchObject({
      private: false,
      memberIds: [],
      agentIds: [],
    });
    expect(await screen.findByText("Created #town")).toBeInTheDocument();
  });

  it("shows the server's refusal under the name until the name changes, and lets you retry", async () => {
    let calls = 0;
    const { dialog, name } = await openCreate({
      "POST /api/rooms": () =>
        ++calls === 1
          ? { status: 409, json: { error: "There's already a room called #secret." } }
          : { json: conversation({ id: "r-s", name: "secret" }) },
    });
    await userEvent.type(name, "secret");
    await userEvent.click(within(dialog).getByRole("button", { name: "Create room" }));
    expect(await within(dialog).findByRole("alert")).toHaveTextContent(
      "There's already a room called #secret.",
    );
    // The buttons work again: trying once more goes to the server.
    await userEvent.click(within(dialog).getByRole("button", { name: "Create room" }));
    expect(await screen.findByText("Created #secret")).toBeInTheDocument();
    expect(calls).toBe(2);
  });

  it("clears a refusal when the name changes", async () => {
    const { dialog, name } = await openCreate({
      "POST /api/rooms": { status: 400, json: { error: "Not that one." } },
    });
    await userEvent.type(name, "secret");
    await userEvent.click(within(dialog).getByRole("button", { name: "Create room" }));
    expect(await within(dialog).findByRole("alert")).toHaveTextContent("Not that one.");
    await userEvent.type(name, "s");
    expect(within(dialog).queryByRole("alert")).toBeNull();
    expect(within(dialog).getByText("People and agents mention it as #secrets")).toBeVisible();
  });

  it("finds nobody by a query that matches no one", async () => {
    const { dialog } = await openCreate();
    await userEvent.type(within(dialog).getByRole("searchbox", { name: "Find people" }), "zed");
    expect(within(dialog).getByText("No one called “zed”.")).toBeInTheDocument();
  });
});
