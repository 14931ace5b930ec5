import { act, cleanup, render } from "@testing-library/react";
import { Fragment, type ReactNode } from "react";
import { createApi } from "../lib/api/client";
import { installFakeFetch, type FakeFetch } from "../lib/api/testing";
import type { Me } from "../lib/api/types";
import {
  WorkspaceProvider,
  useLiveWorkspace,
  type Conversation,
  type LiveWorkspace,
} from "../lib/live";
import { FakePage, conversation, fakeSockets, member } from "../lib/live/testing";
import { ToastProvider } from "../ui/Toast";
import { resetCatalogues } from "./workspaceCatalogue";
import { environmentMembers, loadBuiltins, placeOf, useSlashSetup, waitingHere } from "./setup";
import type { SlashSetup } from "./types";
import { TodosProvider, useTodos, type TodosValue } from "../work/todos/store";

const idOf = (d: unknown) => {
  const record = d as { id?: string; run?: { id: string } };
  return record.run?.id ?? record.id;
};

describe("where a conversation's commands run", () => {
  it.each([
    [{ kind: "room" }, "room"],
    [{ kind: "dm", memberIds: ["a", "b"] }, "dm"],
    [{ kind: "dm", memberIds: ["a", "b", "c"] }, "group"],
    [{ kind: "dm", purpose: "agent_chat", memberIds: ["a", "b"] }, "dm"],
    [{ kind: "agent", memberIds: ["a", "b"] }, "agent"],
  ] as [Partial<Conversation>, string][])("%j is a %s", (fields, place) => {
    expect(placeOf(conversation({ id: "c", ...fields }))).toBe(place);
  });

  it("names every member not hidden who can be mentioned", () => {
    const members = new Map(
      [
        member({ id: "h", displayName: "Nelka Ward", handle: "nelka" }),
        member({ id: "a", kind: "agent", displayName: "Scout", handle: "scout" }),
        member({ id: "x", hidden: true }),
        member({ id: "r", kind: "relay", displayName: "Deploybot", handle: "deploybot" }),
        member({ id: "n", handle: undefined }),
      ].map((m) => [m.id, m]),
    );
    expect(environmentMembers(members)).toEqual([
      { id: "h", handle: "nelka", name: "Nelka Ward", kind: "human" },
      { id: "a", handle: "scout", name: "Scout", kind: "agent" },
    ]);
  });

  it("gathers decisions and runs of the conversation, or of its thread", () => {
    const run = (
      id: string,
      status: string,
      roomId: string,
      threadRootId: string | null = null,
    ) => ({
      id,
      agentMemberId: "a",
      status,
      roomId,
      threadRootId,
    });
    const state = {
      approvals: [
        { run: run("ap-1", "approval", "r-1") },
        { run: run("ap-2", "approval", "r-1", "t-1") },
      ],
      permissions: [
        { id: "p-1", roomId: "r-1", status: "pending" },
        { id: "p-2", roomId: "r-1", status: "allowed" },
        { id: "p-3", roomId: "r-2" },
      ],
      runs: new Map(
        [
          run("q", "queued", "r-1"),
          run("t", "running", "r-1", "t-1"),
          run("done", "succeeded", "r-1"),
          run("other", "running", "r-2"),
        ].map((r) => [r.id, r]),
      ),
    };
    const room = waitingHere(state, "r-1", null);
    expect(room.decisions.map(idOf)).toEqual(["ap-1", "ap-2", "p-1"]);
    expect(room.running.map((r) => r.id)).toEqual(["q", "t"]);
    const thread = waitingHere(state, "r-1", "t-1");
    expect(thread.decisions.map(idOf)).toEqual(["ap-2"]);
    expect(thread.running.map((r) => r.id)).toEqual(["t"]);
  });
});

describe("a conversation's slash set-up", () => {
  const SERVER = "https://team.example.com";
  const viewer = member({ id: "m-me", displayName: "Nelka Dev", handle: "nelka" });
  const scout = member({
    id: "a-scout",
    kind: "agent",
    displayName: "Scout",
    handle: "scout",
    agent: { ownerMemberId: "m-me" },
  });
  const hidden = member({ id: "m-gone", hidden: true });
  let fetch: FakeFetch;

  afterEach(() => {
    cleanup();
    fetch.restore();
    resetCatalogues();
  });

  async function mount(
    files: boolean,
    target: Conversation,
    threadRootId: string | null = null,
    Around: (props: { children: ReactNode }) => ReactNode = Fragment,
  ) {
    const workspace = { id: "w-1", name: "Atlas", capabilities: { features: [], files } };
    const me: Me = {
      user: { id: "u-1", name: "Nelka Dev", email: "nelka@example.com" },
      workspace,
      workspaces: [],
      member: viewer,
    };
    fetch = installFakeFetch({
      "GET /api/workspace": { json: workspace },
      "GET /api/members": { json: [viewer, scout, hidden] },
      "GET /api/conversations": { json: [target] },
      "GET /api/gateways": { json: [] },
      "GET /api/todos": { json: { todos: [] } },
      "POST /api/todos": { json: { todo: { id: "t-1", title: "Ship", status: "open" } } },
      "GET /api/commands": {
        json: {
          catchup: { defaultAgentId: null, yourAgentId: null },
          skills: [],
          relays: [],
          custom: [
            {
              id: "c1",
              name: "standup",
              description: "",
              agentId: "a-scout",
              requiresApproval: false,
            },
          ],
        },
      },
    });
    const api = createApi(SERVER, "tok", "w-1");
    const seen: { setup: SlashSetup | null; live: LiveWorkspace | null } = {
      setup: null,
      live: null,
    };
    function Probe({ shown }: { shown: Conversation }) {
      seen.setup = useSlashSetup(shown, threadRootId);
      seen.live = useLiveWorkspace();
      return null;
    }
    const tree = (shown: Conversation, key: string) => (
      <ToastProvider>
        <WorkspaceProvider
          api={api}
          account={{ server: SERVER, token: "tok", userId: "u-1", name: "Nelka Dev", email: "" }}
          me={me}
          options={{ socket: fakeSockets().factory, page: new FakePage() }}
        >
          <Around>
            <Probe key={key} shown={shown} />
          </Around>
        </WorkspaceProvider>
      </ToastProvider>
    );
    const { rerender } = render(tree(target, "first"));
    // The built-ins are a chunk of their own: wait for it as the catalogue's answer.
    await act(() => loadBuiltins());
    /** The composer mounting again, for the conversation as it is now. */
    const remount = (shown: Conversation, key: string) => rerender(tree(shown, key));
    return Object.assign(seen, { remount });
  }

  it("merges the built-ins with the catalogue once it loads, and reads the environment", async () => {
    const room = conversation({ id: "r-1", name: "launch", private: true });
    const seen = await mount(true, room, "t-1");
    const setup = seen.setup!;
    expect(setup.commands[0]?.name).toBe("todo");
    expect(setup.commands.at(-1)?.name).toBe("standup");
    expect(setup.context).toMatchObject({
      place: "room",
      inThread: true,
      roomId: "r-1",
      threadRootId: "t-1",
      canAttach: true,
    });
    expect(setup.deps.title).toBe("#launch");
    const env = setup.environment();
    expect(env.members.map((m) => m.id).sort()).toEqual(["a-scout", "m-me"]);
    expect(env).toMatchObject({ meId: "m-me", privateRoom: true, chatAgentId: null });
    expect(fetch.requests.filter((r) => r.url.endsWith("/api/commands"))).toHaveLength(1);
  });

  it("says why files can't be attached without storage, and finds an agent chat's agent", async () => {
    const chat = conversation({
      id: "d-1",
      kind: "agent",
      agentId: "a-scout",
      memberIds: ["m-me", "a-scout"],
    });
    const seen = await mount(false, chat);
    expect(seen.setup?.context).toMatchObject({
      place: "agent",
      canAttach: "File storage isn't set up. Ask a workspace owner.",
      chatAgentName: "Scout",
      managesChatAgent: true,
    });
    expect(seen.setup?.environment().chatAgentId).toBe("a-scout");
  });

  it("keeps the last-read time of when the conversation opened, though reading moves it", async () => {
    const opened = conversation({ id: "r-1", name: "launch", lastReadAt: "2026-10-14T08:00:00Z" });
    const seen = await mount(true, opened);
    expect(seen.setup?.deps.lastReadAt).toBe("2026-10-14T08:00:00Z");
    act(() => seen.live!.setActiveConversation("r-1"));
    // Marked read, and the composer mounted again meanwhile.
    const read = { ...opened, lastReadAt: "2026-10-14T10:00:00Z" };
    seen.remount(read, "again");
    expect(seen.setup?.deps.lastReadAt).toBe("2026-10-14T08:00:00Z");
    // Shown again after another one: opened afresh.
    act(() => seen.live!.setActiveConversation("r-2"));
    act(() => seen.live!.setActiveConversation("r-1"));
    seen.remount(read, "later");
    expect(seen.setup?.deps.lastReadAt).toBe("2026-10-14T10:00:00Z");
  });

  it("makes to-dos through the workspace's store, so they are listed at once", async () => {
    let todos: TodosValue | null = null;
    function Todos({ children }: { children: ReactNode }) {
      return (
        <TodosProvider>
          <Spy />
          {children}
        </TodosProvider>
      );
    }
    function Spy() {
      todos = useTodos();
      return null;
    }
    const seen = await mount(true, conversation({ id: "r-1", name: "launch" }), null, Todos);
    await act(async () => {
      await seen.setup!.deps.todos!.create({ title: "Ship", sourceMessageId: null });
    });
    expect(todos!.todos.get("t-1")?.title).toBe("Ship");
  });
});
