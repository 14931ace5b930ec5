import { act, cleanup, renderHook } from "@testing-library/react";
import type { ActivityCounts } from "../lib/api/activity";
import { useLiveWorkspace } from "../lib/live";
import { FakePage, conversation } from "../lib/live/testing";
import {
  mountInWorkspace,
  msg,
  restoreFetch,
  ALL_FEATURES,
} from "../messages/actions/testWorkspace";
import {
  InboxProvider,
  WindowBadge,
  useInbox,
  useInboxOptional,
  type InboxValue,
} from "./provider";

const setBadge = vi.hoisted(() => vi.fn());
vi.mock("../desktop", async (load) => ({ ...(await load<object>()), setBadge }));

const COUNTS: ActivityCounts = { all: 4, me: 1, threads: 2, saved: 1, agents: 0 };

let seen: { inbox: InboxValue | null; page: FakePage } | null = null;
function Probe() {
  const live = useLiveWorkspace();
  seen = { inbox: useInboxOptional(), page: live.page as FakePage };
  return null;
}
const inbox = () => seen!.inbox!;

async function mount(routes = {}, features = ALL_FEATURES) {
  const mounted = await mountInWorkspace(
    <InboxProvider>
      <Probe />
      <WindowBadge />
    </InboxProvider>,
    {
      features,
      conversations: [conversation({ id: "r-1", name: "general", unread: 2, mentions: 1 })],
      routes: {
        "GET /api/inbox/counts": { json: COUNTS },
        "GET /api/inbox/saved/ids": { json: { ids: ["m-saved"] } },
        ...routes,
      },
    },
  );
  act(() => mounted.sockets.last().connect());
  await act(async () => {});
  const countRequests = () =>
    mounted.fetch.requests.filter((r) => r.url.endsWith("/api/inbox/counts")).length;
  return { ...mounted, countRequests };
}

afterEach(() => {
  restoreFetch();
  vi.useRealTimers();
  setBadge.mockClear();
  seen = null;
});

it("is there only with the inbox feature, and useInbox says what it needs", async () => {
  await mount({}, ["notes"]);
  expect(seen!.inbox).toBeNull();
  vi.spyOn(console, "error").mockImplementation(() => {});
  expect(() => renderHook(() => useInbox())).toThrow("useInbox needs an InboxProvider.");
  vi.mocked(console.error).mockRestore();
});

it("loads the counts and the saved ids at mount", async () => {
  await mount();
  expect(inbox().counts).toEqual(COUNTS);
  expect([...inbox().savedIds]).toEqual(["m-saved"]);
  expect(inbox().badge).toBe(4);
});

it("asks for the counts once, 700 ms after the last of ten events", async () => {
  vi.useFakeTimers();
  const { sockets, countRequests } = await mount();
  expect(countRequests()).toBe(1);
  const version = inbox().version;
  for (let i = 0; i < 10; i += 1) {
    if (i > 0) act(() => vi.advanceTimersByTime(100));
    act(() =>
      sockets.last().frame({
        type: "message.created",
        message: msg({ id: `e-${i}`, authorMemberId: "m-other" }),
      }),
    );
  }
  await act(async () => vi.advanceTimersByTime(699));
  expect(countRequests()).toBe(1);
  await act(async () => vi.advanceTimersByTime(1));
  expect(countRequests()).toBe(2);
  expect(inbox().version).toBe(version + 1);
  await act(async () => vi.advanceTimersByTime(5_000));
  expect(countRequests()).toBe(2);
});

it("refreshes on window focus, and not for the viewer's own top-level message", async () => {
  vi.useFakeTimers();
  const { sockets, countRequests } = await mount();
  act(() =>
    sockets.last().frame({ type: "message.created", message: msg({ authorMemberId: "m-me" }) }),
  );
  await act(async () => vi.advanceTimersByTime(1_000));
  expect(countRequests()).toBe(1);
  act(() => seen!.page.fire("focus"));
  await act(async () => vi.advanceTimersByTime(700));
  expect(countRequests()).toBe(2);
});

it("replaces the counts with a read's answer and fetches the conversations again", async () => {
  const { fetch, ws } = await mount({
    "POST /api/inbox/read": { json: { ...COUNTS, all: 3 } },
  });
  fetch.routes["GET /api/conversations"] = {
    json: [conversation({ id: "r-1", name: "general", unread: 1, mentions: 0 })],
  };
  const version = inbox().version;
  await act(() => inbox().markRead(["m1"]));
  expect(inbox().counts!.all).toBe(3);
  expect(inbox().version).toBe(version + 1);
  expect(ws().state.conversations.get("r-1")).toMatchObject({ unread: 1, mentions: 0 });
});

it("shows a save at once and takes it back when the server refuses", async () => {
  let answer: (reply: { status: number; json: unknown }) => void = () => {};
  await mount({
    "PUT /api/inbox/saved/m1": () => new Promise((resolve) => (answer = resolve)),
  });
  let saving: Promise<void> = Promise.resolve();
  act(() => {
    saving = inbox().save("m1");
  });
  expect(inbox().savedIds.has("m1")).toBe(true);
  answer({ status: 500, json: { error: "Disk full." } });
  await act(() => expect(saving).rejects.toThrow("Disk full."));
  expect(inbox().savedIds.has("m1")).toBe(false);
  expect(inbox().savedIds.has("m-saved")).toBe(true);
});

it("keeps the saved ids in step with done and unsave", async () => {
  await mount({
    "PATCH /api/inbox/saved/m-saved": { json: { message: msg(), doneAt: "2026-12-16T10:00:00Z" } },
    "DELETE /api/inbox/saved/m2": { json: {} },
    "PUT /api/inbox/saved/m2": { json: {} },
  });
  await act(() => inbox().updateSaved("m-saved", { done: true }));
  expect(inbox().savedIds.has("m-saved")).toBe(false);
  await act(() => inbox().save("m2"));
  expect(inbox().savedIds.has("m2")).toBe(true);
  await act(() => inbox().unsave("m2"));
  expect(inbox().savedIds.has("m2")).toBe(false);
});

describe("the window badge", () => {
  it("is the inbox's count plus what waits, and 0 once the workspace closes", async () => {
    await mount({
      "GET /api/approvals": { json: [{ run: { id: "run-1", agentMemberId: "a-scout" } }] },
      "GET /api/permissions": {
        json: [
          { id: "p1", status: "pending" },
          { id: "p2", status: "done" },
        ],
      },
    });
    expect(inbox().badge).toBe(4 + 1 + 1);
    expect(setBadge).toHaveBeenLastCalledWith(6);
    cleanup();
    expect(setBadge).toHaveBeenLastCalledWith(0);
  });

  it("without Activity, sums room mentions, other conversations' unread and what waits", async () => {
    const mounted = await mountInWorkspace(<WindowBadge />, {
      features: [],
      conversations: [
        conversation({ id: "r-1", unread: 9, mentions: 2 }),
        conversation({ id: "d-1", kind: "dm", unread: 3, mentions: 0 }),
      ],
      routes: { "GET /api/approvals": { json: [{ run: { id: "run-1", agentMemberId: "a" } }] } },
    });
    act(() => mounted.sockets.last().connect());
    await act(async () => {});
    expect(setBadge).toHaveBeenLastCalledWith(2 + 3 + 1);
  });
});
