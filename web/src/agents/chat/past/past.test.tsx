import { act, fireEvent, screen, within } from "@testing-library/react";
import { useState } from "react";
import type { FakeReply, FakeRoutes } from "../../../lib/api/testing";
import type { Message } from "../../../lib/api/types";
import {
  ME,
  ROOM,
  mountInWorkspace,
  restoreFetch,
  type Mounted,
} from "../../../messages/actions/testWorkspace";
import type { ChatConversation } from "../types";
import { PastBanner } from "./PastBanner";
import { PastConversationsDialog } from "./PastConversationsDialog";
import { useStartNewConversation } from "./useStartNewConversation";
import { usePastView, type PastView } from "./usePastView";
import { CHAT, SCOUT, messagesOf, pagedRoute } from "./testing";

vi.setConfig({ testTimeout: 15_000 });
afterEach(() => restoreFetch());

const BASE = `/api/agent-chats/${CHAT.id}`;
const T0 = Date.UTC(2026, 2, 2, 9, 0);

const CURRENT: ChatConversation = {
  id: "p-now",
  title: "Launch checklist",
  startedAt: new Date(T0 + 86_400_000).toISOString(),
  messageCount: 3,
  current: true,
};
const EARLIER: ChatConversation = {
  id: "p-old",
  title: "Release notes for 2.4",
  startedAt: new Date(T0).toISOString(),
  messageCount: 65,
};
const IMPORTED: ChatConversation = {
  id: "p-imp",
  title: "Fix the flaky upload test",
  startedAt: new Date(T0).toISOString(),
  messageCount: 4,
  imported: {
    id: "imp-7",
    runtime: "claude-code",
    cwd: "~/code/app",
    computerName: "Mira's laptop",
    resumable: true,
  },
};

const mount = (ui: React.ReactNode, routes: FakeRoutes = {}) =>
  mountInWorkspace(ui, {
    members: [ME, SCOUT],
    conversations: [ROOM, CHAT],
    routes: { [`GET ${BASE}/conversations`]: { json: [CURRENT, EARLIER, IMPORTED] }, ...routes },
  });

const toast = () => document.querySelector(".pm-toast");
const sent = (m: Mounted, method: string) =>
  m.fetch.requests.filter((r) => r.method === method && r.url.includes(BASE)).map((r) => r.url);

describe("the past conversations dialog", () => {
  it("lists them after loading, and opens the one picked", async () => {
    const opened: ChatConversation[] = [];
    const onClose = vi.fn();
    await mount(
      <PastConversationsDialog
        chat={CHAT}
        importAllowed={false}
        onOpen={(c) => opened.push(c)}
        onImport={() => {}}
        onClose={onClose}
      />,
    );
    const dialog = screen.getByRole("dialog", { name: "Past conversations" });
    const rows = within(dialog).getAllByRole("button", { name: /messages/ });
    expect(rows.map((r) => r.textContent)).toEqual([
      expect.stringMatching(/^Launch checklist.* · 3 messages · current$/),
      expect.stringMatching(/^Release notes for 2\.4Mar 2 · 65 messages$/),
      expect.stringMatching(/^Fix the flaky upload testMar 2 · 4 messages · from Claude Code$/),
    ]);
    expect(within(dialog).queryByText(/Nothing earlier yet/)).toBeNull();
    expect(within(dialog).queryByRole("button", { name: "Import history…" })).toBeNull();

    fireEvent.click(rows[1]!);
    expect(opened).toEqual([EARLIER]);
    expect(onClose).toHaveBeenCalled();
  });

  it("says nothing is earlier with only the current one, and offers importing when allowed", async () => {
    const onImport = vi.fn();
    await mount(
      <PastConversationsDialog
        chat={CHAT}
        importAllowed
        onOpen={() => {}}
        onImport={onImport}
        onClose={() => {}}
      />,
      { [`GET ${BASE}/conversations`]: { json: [CURRENT] } },
    );
    expect(screen.getByText(/^Nothing earlier yet\./)).toHaveTextContent(
      /You can also bring in your Claude Code and Codex sessions\.$/,
    );
    fireEvent.click(screen.getByRole("button", { name: "Import history…" }));
    expect(onImport).toHaveBeenCalled();
  });

  it("shows “Loading…” first and the server's refusal after", async () => {
    let refuse: (reply: FakeReply) => void = () => {};
    await mount(
      <PastConversationsDialog
        chat={CHAT}
        importAllowed={false}
        onOpen={() => {}}
        onImport={() => {}}
        onClose={() => {}}
      />,
      {
        [`GET ${BASE}/conversations`]: () =>
          new Promise<FakeReply>((done) => {
            refuse = done;
          }),
      },
    );
    expect(screen.getByRole("status")).toHaveTextContent("Loading…");
    await act(async () => refuse({ status: 403, json: { error: "This chat isn't yours." } }));
    expect(screen.getByRole("dialog")).toHaveTextContent("This chat isn't yours.");
    expect(toast()).toHaveTextContent("This chat isn't yours.");
    expect(toast()).toHaveClass("pm-toast--danger");
  });
});

/** Shows what the past view holds and lets the test drive it. */
function Harness({
  current = [],
  onView,
}: {
  current?: Message[];
  onView: (view: PastView, flash: (id: string) => void) => void;
}) {
  const [flash, setFlash] = useState<{ messageId: string; seq: number } | null>(null);
  const view = usePastView({ chat: CHAT, currentMessages: current, flash });
  onView(view, (messageId) => setFlash((f) => ({ messageId, seq: (f?.seq ?? 0) + 1 })));
  return (
    <>
      <output aria-label="past">
        {view.conversation
          ? `${view.conversation.id} · ${view.messages.length} · ${view.loading ? "loading" : "ready"} · ${view.flashId ?? "-"}#${view.flashSeq}`
          : "current"}
      </output>
      <PastBanner chat={CHAT} agent={SCOUT} view={view} canUse />
    </>
  );
}

async function mountView(current: Message[] = [], routes: FakeRoutes = {}) {
  let view!: PastView;
  let flash!: (id: string) => void;
  const m = await mount(
    <Harness
      current={current}
      onView={(v, f) => {
        view = v;
        flash = f;
      }}
    />,
    routes,
  );
  const state = () => screen.getByRole("status", { name: "past" }).textContent;
  return { m, view: () => view, flash: (id: string) => act(() => flash(id)), state };
}

describe("opening a past conversation", () => {
  it("shows it at once and reads its pages until a short one", async () => {
    const older = messagesOf(5, T0);
    const newer = messagesOf(60, T0 + 10 * 60_000);
    const v = await mountView();
    let release: () => void = () => {};
    const gate = new Promise<void>((done) => (release = done));
    const asked = pagedRoute(v.m, `${BASE}/conversations/p-old/messages`, (before) =>
      before === null ? gate.then(() => newer) : before === newer[0]!.createdAt ? older : [],
    );

    act(() => v.view().open(EARLIER));
    expect(v.state()).toBe("p-old · 0 · loading · -#0");
    expect(screen.getByText(/^Earlier conversation · .* · Release notes for 2\.4$/)).toBeVisible();
    await act(async () => release());
    expect(v.state()).toBe("p-old · 65 · ready · -#0");
    expect(asked.map((r) => new URL(r.url).searchParams.get("before"))).toEqual([
      null,
      newer[0]!.createdAt,
    ]);
    expect(v.view().messages.map((m) => m.id)).toEqual([...older, ...newer].map((m) => m.id));
  });

  it("closes the view and toasts when a page fails", async () => {
    const v = await mountView();
    pagedRoute(v.m, `${BASE}/conversations/p-old/messages`, (before) =>
      before === null
        ? messagesOf(60, T0)
        : { status: 500, json: { error: "Couldn't read that conversation." } },
    );
    await act(async () => v.view().open(EARLIER));
    expect(v.state()).toBe("current");
    expect(toast()).toHaveTextContent("Couldn't read that conversation.");
  });

  it("opening the current one closes the past view", async () => {
    const v = await mountView();
    pagedRoute(v.m, `${BASE}/conversations/p-old/messages`, () => messagesOf(3, T0));
    await act(async () => v.view().open(EARLIER));
    expect(v.state()).toBe("p-old · 3 · ready · -#0");
    act(() => v.view().open(CURRENT));
    expect(v.state()).toBe("current");
  });

  it("a slow conversation answering after another was opened is dropped", async () => {
    const v = await mountView();
    let late: (reply: FakeReply) => void = () => {};
    v.m.fetch.routes[`GET ${BASE}/conversations/p-old/messages`] = () =>
      new Promise<FakeReply>((done) => (late = done));
    v.m.fetch.routes[`GET ${BASE}/conversations/p-imp/messages`] = { json: messagesOf(4, T0) };
    act(() => v.view().open(EARLIER));
    await act(async () => v.view().open(IMPORTED));
    await act(async () => late({ json: messagesOf(9, T0) }));
    expect(v.state()).toBe("p-imp · 4 · ready · -#0");
  });
});

describe("flashing a message of this chat", () => {
  it("opens the conversation it belongs to, and flashes it once its pages are in", async () => {
    const old = messagesOf(3, T0);
    const v = await mountView([], {
      [`GET ${BASE}/messages/${old[1]!.id}/conversation`]: {
        json: { conversationId: "p-old", current: false },
      },
      [`GET ${BASE}/conversations/p-old/messages`]: { json: old },
    });
    await v.flash(old[1]!.id);
    expect(v.state()).toBe(`p-old · 3 · ready · ${old[1]!.id}#1`);

    // Asked again while it's open: no look-up, the list is asked to jump again.
    const before = v.m.fetch.requests.length;
    await v.flash(old[1]!.id);
    expect(v.state()).toBe(`p-old · 3 · ready · ${old[1]!.id}#2`);
    expect(v.m.fetch.requests.length).toBe(before);
  });

  it("leaves a message of the current conversation to the current list", async () => {
    const now = messagesOf(2, T0);
    const v = await mountView(now, {
      [`GET ${BASE}/conversations/p-old/messages`]: { json: messagesOf(3, T0) },
    });
    await act(async () => v.view().open(EARLIER));
    await v.flash(now[0]!.id);
    expect(v.state()).toBe("current");
    expect(
      v.m.fetch.requests.some(
        (r) => r.url.includes("/conversation?") || r.url.endsWith("/conversation"),
      ),
    ).toBe(false);
  });

  it("closes the past view when the server says the message is in the current one", async () => {
    const v = await mountView([], {
      [`GET ${BASE}/messages/k-far/conversation`]: {
        json: { conversationId: "p-now", current: true },
      },
      [`GET ${BASE}/conversations/p-old/messages`]: { json: messagesOf(3, T0) },
    });
    await act(async () => v.view().open(EARLIER));
    await v.flash("k-far");
    expect(v.state()).toBe("current");
  });
});

describe("the banner's actions", () => {
  it("takes an import out of the chat after the confirmation", async () => {
    const v = await mountView([], {
      [`GET ${BASE}/conversations/p-imp/messages`]: { json: messagesOf(4, T0) },
      [`DELETE ${BASE}/history/imports/imp-7`]: { json: {} },
    });
    await act(async () => v.view().open(IMPORTED));
    expect(
      screen.getByText("~/code/app on Mira's laptop. Continue picks up the real session there."),
    ).toBeVisible();
    fireEvent.click(screen.getByRole("button", { name: "Remove" }));
    expect(sent(v.m, "DELETE")).toEqual([]);
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Take it out of this chat" }));
    });
    expect(sent(v.m, "DELETE")).toHaveLength(1);
    expect(toast()).toHaveTextContent(
      "Took “Fix the flaky upload test” out of this chat. It's still on Mira's laptop.",
    );
    expect(v.state()).toBe("current");
  });

  it("continues a conversation and says Scout picks up its session", async () => {
    const v = await mountView([], {
      [`GET ${BASE}/conversations/p-old/messages`]: { json: messagesOf(3, T0) },
      [`POST ${BASE}/conversations/p-old/continue`]: { json: {} },
    });
    await act(async () => v.view().open(EARLIER));
    expect(screen.queryByRole("button", { name: "Remove" })).toBeNull();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Continue this conversation" }));
    });
    expect(sent(v.m, "POST")).toEqual([expect.stringMatching(/\/conversations\/p-old\/continue$/)]);
    expect(toast()).toHaveTextContent(
      "Back in “Release notes for 2.4”. Scout picks up its session from your next message.",
    );
    expect(v.state()).toBe("current");
  });

  it("stays on the conversation when continuing is refused", async () => {
    const v = await mountView([], {
      [`GET ${BASE}/conversations/p-old/messages`]: { json: messagesOf(3, T0) },
      [`POST ${BASE}/conversations/p-old/continue`]: {
        status: 409,
        json: { error: "Scout is busy in this chat. Try again when it's done." },
      },
    });
    await act(async () => v.view().open(EARLIER));
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Continue this conversation" }));
    });
    expect(toast()).toHaveTextContent("Scout is busy in this chat. Try again when it's done.");
    expect(v.state()).toBe("p-old · 3 · ready · -#0");
    fireEvent.click(screen.getByRole("button", { name: "Back to current" }));
    expect(v.state()).toBe("current");
  });
});

describe("starting a new conversation", () => {
  function Start() {
    const start = useStartNewConversation(CHAT, "Scout");
    return <button onClick={() => void start()}>Start</button>;
  }

  it("resets the chat and says where the last one went", async () => {
    const m = await mount(<Start />, { [`POST ${BASE}/reset`]: { json: {} } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Start" })));
    expect(sent(m, "POST")).toEqual([expect.stringMatching(/\/reset$/)]);
    expect(toast()).toHaveTextContent(
      "New conversation. Scout starts fresh; the last one is under Past conversations.",
    );
  });
});
