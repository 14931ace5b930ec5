import { act, fireEvent, render, screen, within } from "@testing-library/react";
import type { ReactNode } from "react";
import type { ComposerProps } from "../../composer";
import { ConversationSlotsProvider, type ConversationSlots } from "../../conversation";
import type { FakeFetch } from "../../lib/api/testing";
import {
  useLiveWorkspace,
  useWorkspace,
  type LiveEvent,
  type LiveWorkspace,
  type Member,
  type Message,
} from "../../lib/live";
import { conversation, member } from "../../lib/live/testing";
import { settingsHarness } from "../../settings/harness";
import type { ChatShare } from "./share";
import type { ChatMemory } from "./memory";
import type { PastView } from "./past";
import { ChatCallHost, type ChatCallHostValue } from "./callHost";
import { ChatView } from "./ChatView";

// The composer and the chat's other parts have their own tests: here they only show what the
// view hands them, through doubles the tests steer.
const fake = vi.hoisted(() => ({
  composer: null as ComposerProps | null,
  past: null as unknown as PastView,
  share: null as unknown as ChatShare,
  memory: null as unknown as ChatMemory,
  pendingImport: [] as [string, boolean][],
  memoryAgent: undefined as unknown,
  startNew: vi.fn(async () => {}),
}));

vi.mock("../../composer", () => ({
  Composer: (props: ComposerProps) => {
    fake.composer = props;
    return <div data-testid="composer" />;
  },
}));
vi.mock("./past", () => ({
  usePastView: () => fake.past,
  useStartNewConversation: () => fake.startNew,
  PastBanner: ({ view }: { view: PastView }) => <div>Earlier: {view.conversation?.title}</div>,
  PastConversationsDialog: ({ importAllowed }: { importAllowed: boolean }) => (
    <div role="dialog" aria-label="Past conversations">
      {importAllowed ? "with import" : "without import"}
    </div>
  ),
}));
vi.mock("./share", () => ({ useChatShare: () => fake.share }));
vi.mock("./memory", () => ({
  useChatMemory: (_chat: unknown, agent: unknown) => {
    fake.memoryAgent = agent;
    return fake.memory;
  },
  ChatMemoryPanel: ({ onClose }: { onClose: () => void }) => (
    <section aria-label="Memory panel">
      <button type="button" onClick={onClose}>
        Close panel
      </button>
    </section>
  ),
}));
vi.mock("./import", () => ({
  usePendingImport: (chatId: string, enabled: boolean) => {
    fake.pendingImport.push([chatId, enabled]);
  },
  HistoryImportDialog: () => <div role="dialog" aria-label="Import history" />,
}));

const mira = member({ id: "m-mira", displayName: "Mira Okafor", handle: "mira" });
const laptop = { id: "g-1", name: "Nelka's laptop", online: true, ownerMemberId: "m-me" };

/** Scout is the viewer's (Nelka's) own agent on her laptop unless said otherwise. */
function scoutWith(agent: Record<string, unknown> = {}): Member {
  return member({
    id: "a-scout",
    kind: "agent",
    displayName: "Scout",
    handle: "scout",
    agent: {
      ownerMemberId: "m-me",
      gatewayId: "g-1",
      runtime: "claude-code",
      purpose: "Research and release notes",
      shareMode: "everyone",
      ...agent,
    },
  });
}

const chat = conversation({
  id: "c-chat",
  kind: "agent",
  purpose: undefined,
  agentId: "a-scout",
  memberIds: ["m-me", "a-scout"],
  notify: "all",
});

function said(id: string, fields: Partial<Message> = {}): Message {
  return {
    id,
    roomId: "c-chat",
    parentId: null,
    kind: "message",
    authorMemberId: "m-me",
    body: `Message ${id}`,
    createdAt: `2026-03-0${id.length}T10:00:00Z`,
    ...fields,
  };
}

let live: LiveWorkspace | null = null;
let fetchFake: FakeFetch | null = null;
let unmount: (() => void) | null = null;

beforeEach(() => {
  fake.composer = null;
  fake.pendingImport = [];
  fake.startNew.mockClear();
  fake.past = {
    conversation: null,
    messages: [],
    loading: false,
    open: vi.fn(),
    openById: vi.fn(async () => {}),
    close: vi.fn(),
  };
  fake.share = {
    copyMarkdown: vi.fn(async () => {}),
    shareAnswer: vi.fn(),
    lastAnswer: null,
    menuShare: () => null,
    dialog: null,
  };
  fake.memory = {
    loading: false,
    error: null,
    here: [],
    forYou: [],
    fresh: [],
    markSeen: vi.fn(),
    isOwner: true,
    remember: vi.fn(async () => true),
    forget: vi.fn(),
  };
});
afterEach(() => {
  unmount?.();
  fetchFake?.restore();
  unmount = null;
  live = null;
});

/** Renders the chat as the main view does: the conversation read from the store. */
function FromStore({ compact }: { compact?: boolean }) {
  const ws = useWorkspace();
  live = useLiveWorkspace();
  const c = ws.state.conversations.get("c-chat");
  return c ? (
    <ChatView conversation={c} title={ws.conversationTitle(c)} composerKey="k1" compact={compact} />
  ) : null;
}

interface Setup {
  agent?: Member | null;
  messages?: Message[];
  features?: string[];
  /** The server's agent memory; on unless said otherwise. */
  agentMemory?: boolean;
  host?: ChatCallHostValue | null;
  slots?: ConversationSlots;
  approvals?: unknown[];
  permissions?: unknown[];
  runs?: unknown[];
  compact?: boolean;
  gateways?: unknown[];
}

async function mount({
  agent = scoutWith(),
  messages = [],
  features = [],
  agentMemory = true,
  host = null,
  slots = {},
  approvals = [],
  permissions = [],
  runs = [],
  compact,
  gateways = [laptop],
}: Setup = {}) {
  const { fetch, Wrapper, connect } = settingsHarness({
    features: agentMemory ? [...features, "agent-memory"] : features,
    role: "member",
    members: agent ? [mira, agent] : [mira],
    gateways,
  });
  fetchFake = fetch;
  Object.assign(fetch.routes, {
    "GET /api/conversations": { json: [chat] },
    "GET /api/approvals": { json: approvals },
    "GET /api/permissions": { json: permissions },
    "GET /api/rooms/c-chat/messages": { json: messages },
    "GET /api/rooms/c-chat/runs": { json: runs },
    "POST /api/rooms/c-chat/messages": { json: { id: "m-new" } },
  });
  const ui = (children: ReactNode) => (
    <Wrapper>
      <ConversationSlotsProvider value={slots}>
        <ChatCallHost.Provider value={host}>{children}</ChatCallHost.Provider>
      </ConversationSlotsProvider>
    </Wrapper>
  );
  const result = render(ui(<FromStore compact={compact} />));
  unmount = result.unmount;
  connect();
  for (let i = 0; i < 5; i++) await act(async () => {});
  await act(async () => {
    await live!.loadConversation("c-chat");
  });
  return fetch;
}

const receive = (event: LiveEvent) => act(() => live!.receive(event));
const header = () => screen.getByRole("banner");
const pill = () => within(header()).getAllByRole("status")[0]!;
const posted = (fetch: FakeFetch, path: string) =>
  fetch.requests.filter((r) => r.method !== "GET" && r.url.endsWith(path)).map((r) => r.body);

describe("the agent chat", () => {
  it("heads the chat and welcomes the owner with starters that send themselves", async () => {
    const fetch = await mount();
    expect(screen.getByRole("main", { name: "Conversation Scout" })).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "Scout @scout" })).toBeInTheDocument();
    expect(
      screen.getByText("Private chat · only you can see this · Research and release notes"),
    ).toBeInTheDocument();
    expect(pill()).toHaveTextContent("Ready");
    expect(screen.getByText("Ask Scout anything.")).toBeInTheDocument();
    expect(screen.getByText(/It runs on your laptop with read-only access\.$/)).toBeInTheDocument();
    expect(fake.composer).toMatchObject({
      placeholder: "Ask Scout anything…",
      draftKey: "chat:c-chat:k1",
      disabled: false,
      wakesAgentId: "a-scout",
      wakesName: "Scout",
      allowAttach: true,
    });
    expect(fake.composer!.onSchedule).toBeTypeOf("function");
    // No note while Scout can answer.
    expect(screen.queryByRole("note")).toBeNull();

    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "What can you help me with?" }));
    });
    expect(posted(fetch, "/api/rooms/c-chat/messages")).toEqual([
      { body: "What can you help me with?", parentId: null },
    ]);
  });

  it("offers the agent's own starters, and none to someone who can't use it", async () => {
    await mount({ agent: scoutWith({ starters: ["Draft the release notes"] }) });
    expect(screen.getByRole("button", { name: "Draft the release notes" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "What can you help me with?" })).toBeNull();
    unmount?.();

    await mount({ agent: scoutWith({ ownerMemberId: "m-mira", shareMode: "private" }) });
    expect(screen.queryByRole("button", { name: "What can you help me with?" })).toBeNull();
    expect(screen.getByRole("note")).toHaveTextContent(
      "Scout isn't shared with you anymore. You can still read this chat; ask Mira to share it again.",
    );
    expect(fake.composer).toMatchObject({
      placeholder: "This chat is read-only.",
      disabled: true,
      wakesAgentId: null,
    });
  });

  it("shows the compact subtitle in the narrow layout", async () => {
    await mount({ compact: true });
    expect(screen.getByText("Private chat · Research and release notes")).toBeInTheDocument();
  });

  it("moves the pill with the chat's runs: working, waiting for approval, ready", async () => {
    await mount();
    const run = (status: string, roomId = "c-chat") =>
      receive({
        type: "run.updated",
        run: { id: "r-1", agentMemberId: "a-scout", roomId, status, createdAt: "2026-03-01" },
      });
    run("running", "c-elsewhere");
    expect(pill()).toHaveTextContent("Working");
    run("approval");
    expect(pill()).toHaveTextContent("Needs approval");
    run("succeeded");
    expect(pill()).toHaveTextContent("Ready");
  });

  it("keeps a removed agent's chat readable and offers nothing it can't do", async () => {
    const callButton = vi.fn(() => <button type="button">Call</button>);
    await mount({
      agent: null,
      features: ["history-import"],
      host: { callButton, callBar: () => null },
      messages: [said("m1")],
    });
    expect(screen.getByRole("main", { name: "Conversation Removed agent" })).toBeInTheDocument();
    expect(pill()).toHaveTextContent("Removed");
    expect(screen.getByRole("note")).toHaveTextContent(
      "This agent was removed. You can still read this chat, but nobody will answer.",
    );
    expect(fake.composer).toMatchObject({ placeholder: "This chat is read-only.", disabled: true });
    expect(callButton).not.toHaveBeenCalled();
    expect(screen.queryByRole("button", { name: /remembers/ })).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Chat options" }));
    const items = within(screen.getByRole("menu", { name: "Chat options" }))
      .getAllByRole("menuitem")
      .map((item) => item.textContent);
    expect(items).toEqual(["About this agent", "Past conversations…"]);
    expect(fake.pendingImport.at(-1)).toEqual(["c-chat", false]);
  });

  it("leaves the chat's reset markers out of the list", async () => {
    await mount({
      messages: [
        said("m1", { body: "Before the reset" }),
        said("m22", {
          kind: "system",
          body: "",
          system: { event: "chat_reset" },
          authorMemberId: null,
        }),
        said("m333", { body: "After the reset" }),
      ],
    });
    expect(screen.getByText("Before the reset")).toBeInTheDocument();
    expect(screen.getByText("After the reset")).toBeInTheDocument();
    expect(document.querySelector('[data-message-id="m22"]')).toBeNull();
  });
});

describe("the header's menus", () => {
  it("walks the options with the arrows, radio items included, and gives focus back on Escape", async () => {
    await mount({ messages: [said("m1")], features: ["history-import"] });
    const button = screen.getByRole("button", { name: "Chat options" });
    fireEvent.click(button);
    const menu = screen.getByRole("menu", { name: "Chat options" });
    const names = [...menu.querySelectorAll('[role^="menuitem"]')].map((item) => item.textContent);
    expect(names).toEqual([
      "Agent settings",
      "About this agent",
      "Start a new conversation",
      "Past conversations…",
      "Import history…",
      "Every message",
      "Only @mentions and agent replies",
      "Nothing",
    ]);
    expect(within(menu).getByRole("menuitemradio", { name: "Every message" })).toHaveAttribute(
      "aria-checked",
      "true",
    );
    expect(document.activeElement).toHaveTextContent("Agent settings");
    fireEvent.keyDown(document.activeElement!, { key: "ArrowUp" });
    expect(document.activeElement).toHaveTextContent("Nothing");
    fireEvent.keyDown(document.activeElement!, { key: "ArrowDown" });
    expect(document.activeElement).toHaveTextContent("Agent settings");
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
    expect(document.activeElement).toBe(button);
  });

  it("mutes the chat from the notify items and says so", async () => {
    const fetch = await mount();
    fetch.routes["PUT /api/rooms/c-chat/notify"] = { json: { ...chat, notify: "off" } };
    fireEvent.click(screen.getByRole("button", { name: "Chat options" }));
    await act(async () => {
      fireEvent.click(screen.getByRole("menuitemradio", { name: "Nothing" }));
    });
    expect(posted(fetch, "/api/rooms/c-chat/notify")).toEqual([{ notify: "off" }]);
    expect(screen.getByText("Muted your chat with Scout")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Chat options" }));
    expect(screen.getByRole("menuitemradio", { name: "Nothing" })).toHaveAttribute(
      "aria-checked",
      "true",
    );
  });

  it("toasts the server's refusal of a notify change", async () => {
    const fetch = await mount();
    fetch.routes["PUT /api/rooms/c-chat/notify"] = { status: 500, json: { error: "Try later." } };
    fireEvent.click(screen.getByRole("button", { name: "Chat options" }));
    await act(async () => {
      fireEvent.click(screen.getByRole("menuitemradio", { name: "Every message" }));
    });
    expect(screen.getByText("Try later.")).toBeInTheDocument();
  });

  it("starts a new conversation only once there is something to move away from", async () => {
    await mount();
    fireEvent.click(screen.getByRole("button", { name: "Chat options" }));
    expect(screen.getByRole("menuitem", { name: "Start a new conversation" })).toBeDisabled();
    // Without the server's history import, nothing to import.
    expect(screen.queryByRole("menuitem", { name: "Import history…" })).toBeNull();
    unmount?.();

    await mount({ messages: [said("m1")] });
    fireEvent.click(screen.getByRole("button", { name: "Chat options" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "Start a new conversation" }));
    expect(fake.startNew).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("shares only what there is, and closes on a pick", async () => {
    await mount();
    const share = screen.getByRole("button", { name: "Share" });
    fireEvent.click(share);
    expect(screen.getByRole("menuitem", { name: "Copy chat as Markdown" })).toBeDisabled();
    expect(screen.getByRole("menuitem", { name: "Share last answer to a room…" })).toBeDisabled();
    fireEvent.click(share);
    unmount?.();

    const answer = said("m22", { authorMemberId: "a-scout", body: "Here you go" });
    fake.share = { ...fake.share, lastAnswer: answer };
    await mount({ messages: [said("m1"), answer] });
    fireEvent.click(screen.getByRole("button", { name: "Share" }));
    expect(document.activeElement).toHaveTextContent("Copy chat as Markdown");
    fireEvent.click(screen.getByRole("menuitem", { name: "Copy chat as Markdown" }));
    expect(fake.share.copyMarkdown).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("menu")).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Share" }));
    fireEvent.click(screen.getByRole("button", { name: "Share" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "Share last answer to a room…" }));
    expect(fake.share.shareAnswer).toHaveBeenCalledTimes(1);
  });

  it("tells what it learned here on the memory button and gives focus back when the panel closes", async () => {
    const fresh = [{ id: "mem-1" }, { id: "mem-2" }] as unknown as ChatMemory["fresh"];
    fake.memory = { ...fake.memory, fresh };
    await mount();
    const button = screen.getByRole("button", {
      name: "What Scout remembers here: 2 new from this chat",
    });
    expect(button).toHaveTextContent("2");
    fireEvent.click(button);
    expect(button).toHaveAttribute("aria-expanded", "true");
    fireEvent.click(screen.getByRole("button", { name: "Close panel" }));
    expect(screen.queryByRole("region", { name: "Memory panel" })).toBeNull();
    expect(document.activeElement).toBe(button);

    // A press outside closes it too.
    fireEvent.click(button);
    expect(screen.getByRole("region", { name: "Memory panel" })).toBeInTheDocument();
    fireEvent.pointerDown(screen.getByRole("heading", { name: "Scout @scout" }));
    expect(screen.queryByRole("region", { name: "Memory panel" })).toBeNull();
  });

  it("neither shows nor loads memory where the server has none", async () => {
    await mount({ agentMemory: false });
    expect(screen.queryByRole("button", { name: /remembers here/ })).toBeNull();
    expect(fake.memoryAgent).toBeUndefined();
  });

  it("opens About with its rows, and the agent's settings from there for a manager", async () => {
    const opened: unknown[] = [];
    const listen = (event: Event) => opened.push((event as CustomEvent).detail);
    window.addEventListener("pellmora:open-settings", listen);
    await mount({ agent: scoutWith({ accessLevel: "edit", workdir: "~/code/app/" }) });
    const options = screen.getByRole("button", { name: "Chat options" });
    fireEvent.click(options);
    fireEvent.click(screen.getByRole("menuitem", { name: "About this agent" }));
    const about = screen.getByRole("dialog", { name: "About Scout" });
    expect(within(about).getByText("Owner").nextSibling).toHaveTextContent("You");
    expect(within(about).getByText("Access").nextSibling).toHaveTextContent("Edit in ~/code/app/");
    expect(within(about).getByText("Computer").nextSibling).toHaveTextContent(
      "Nelka's laptop · online",
    );
    fireEvent.click(within(about).getByRole("button", { name: "Agent settings" }));
    expect(screen.queryByRole("dialog", { name: "About Scout" })).toBeNull();
    expect(opened).toEqual([{ tab: "agents", agentId: "a-scout" }]);
    window.removeEventListener("pellmora:open-settings", listen);
  });
});

describe("the chat's other parts", () => {
  it("reads a past conversation without a way to reply to it", async () => {
    const callButton = vi.fn(() => <button type="button">Call Scout</button>);
    fake.past = {
      ...fake.past,
      conversation: {
        id: "p-1",
        title: "Launch plan",
        startedAt: "2026-02-01T10:00:00Z",
        messageCount: 2,
      },
      messages: [said("m4444", { body: "From back then" })],
    };
    await mount({
      messages: [said("m1", { body: "From today" })],
      host: { callButton, callBar: () => null },
    });
    expect(screen.getByText("Earlier: Launch plan")).toBeInTheDocument();
    expect(screen.getByText("From back then")).toBeInTheDocument();
    expect(screen.queryByText("From today")).toBeNull();
    expect(fake.composer).toMatchObject({
      placeholder: "Continue this conversation to reply in it.",
      disabled: true,
      onSchedule: undefined,
    });
    expect(callButton).not.toHaveBeenCalled();
  });

  it("shows the loading list while a past conversation's first page comes", async () => {
    fake.past = {
      ...fake.past,
      conversation: { id: "p-1", title: "Launch plan", startedAt: "2026-02-01", messageCount: 2 },
      loading: true,
    };
    await mount({ messages: [said("m1", { body: "From today" })] });
    expect(screen.getByRole("status", { name: "Loading messages" })).toBeInTheDocument();
  });

  it("puts the voice host's call button and bar in place, and disables the button offline", async () => {
    const callButton = vi.fn(({ disabled }: { disabled: boolean }) => (
      <button type="button" disabled={disabled}>
        Call Scout
      </button>
    ));
    const callBar = vi.fn((chatId: string) => <div>Call bar of {chatId}</div>);
    await mount({
      host: { callButton, callBar },
      gateways: [{ ...laptop, online: false }],
    });
    expect(screen.getByRole("button", { name: "Call Scout" })).toBeDisabled();
    expect(screen.getByText("Call bar of c-chat")).toBeInTheDocument();
    expect(screen.getByRole("note")).toHaveTextContent(
      "Scout is offline — it'll start when your laptop is back.",
    );
    // Messages wait for the computer.
    expect(fake.composer?.disabled).toBe(false);
  });

  it("has the files button of the conversation slots", async () => {
    await mount({
      slots: {
        headerActions: {
          files: ({ conversation: c }) => <button type="button">Files of {c.id}</button>,
        },
      },
    });
    expect(screen.getByRole("button", { name: "Files of c-chat" })).toBeInTheDocument();
  });

  it("offers the import to the owner where the server has it", async () => {
    await mount({ features: ["history-import"] });
    expect(fake.pendingImport.at(-1)).toEqual(["c-chat", true]);
    fireEvent.click(
      screen.getByRole("button", { name: "Bring in your Claude Code and Codex sessions" }),
    );
    expect(screen.getByRole("dialog", { name: "Import history" })).toBeInTheDocument();
  });

  it("asks the owner about runs in places they can't see, and decides them", async () => {
    const approval = (id: string, roomId: string, agentMemberId = "a-scout") => ({
      run: { id, agentMemberId, roomId, status: "approval", requestedBy: "m-mira" },
      text: "Can you **summarise** the incident?",
      where: "#ops-private",
    });
    const fetch = await mount({
      approvals: [
        approval("r-hidden", "c-private"),
        approval("r-here", "c-chat"),
        approval("r-quill", "c-private", "a-quill"),
      ],
      permissions: [
        {
          id: "p-1",
          agentMemberId: "a-scout",
          roomId: "c-private",
          status: "pending",
          summary: "run npm test",
        },
        { id: "p-2", agentMemberId: "a-scout", roomId: "c-chat", status: "pending", summary: "x" },
      ],
    });
    fetch.routes["POST /api/runs/r-hidden/approve"] = { json: {} };
    const line = "Mira asks Scout in #ops-private: “Can you summarise the incident?”";
    const banner = screen.getByRole("group", { name: line });
    expect(screen.getAllByRole("group", { name: /asks Scout/ })).toHaveLength(1);
    expect(
      screen.getByRole("article", { name: "Scout asks to: run npm test" }),
    ).toBeInTheDocument();
    expect(screen.queryByRole("article", { name: "Scout asks to: x" })).toBeNull();

    await act(async () => {
      fireEvent.click(within(banner).getByRole("button", { name: "Approve" }));
    });
    expect(posted(fetch, "/api/runs/r-hidden/approve")).toEqual([{}]);
    expect(screen.getByText("Approved. Scout will start.")).toBeInTheDocument();
  });

  it("shows no approvals to someone who isn't the owner", async () => {
    await mount({
      agent: scoutWith({ ownerMemberId: "m-mira" }),
      approvals: [
        {
          run: { id: "r-1", agentMemberId: "a-scout", roomId: "c-private", status: "approval" },
          text: "Hi",
        },
      ],
    });
    expect(screen.queryByRole("group", { name: /asks Scout/ })).toBeNull();
  });
});
