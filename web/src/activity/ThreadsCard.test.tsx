import { act, screen } from "@testing-library/react";
import type { FakePage } from "../lib/live/testing";
import { useLiveWorkspace } from "../lib/live";
import { mountInWorkspace, msg, restoreFetch } from "../messages/actions/testWorkspace";
import { INBOX_TAB_KEY } from "../lib/storageKeys";
import { ActivityPage } from "./ActivityPage";
import { InboxProvider } from "./provider";

vi.setConfig({ testTimeout: 15_000 });

// One observer per card; the test says how much of it is in view.
const observers: { fire(ratio: number): void }[] = [];
class FakeObserver {
  constructor(private callback: (entries: { intersectionRatio: number }[]) => void) {
    observers.push({ fire: (ratio) => this.callback([{ intersectionRatio: ratio }]) });
  }
  observe() {}
  disconnect() {}
}

let page: FakePage | null = null;
function PageSpy() {
  page = useLiveWorkspace().page as FakePage;
  return null;
}

const root = msg({ id: "root", authorMemberId: "m-other", body: "Launch plan?" });
const reply = msg({ id: "rep", parentId: "root", authorMemberId: "m-other", body: "Friday." });

async function mount() {
  localStorage.setItem(INBOX_TAB_KEY, JSON.stringify({ tab: "threads" }));
  const mounted = await mountInWorkspace(
    <InboxProvider>
      <PageSpy />
      <ActivityPage />
    </InboxProvider>,
    {
      routes: {
        "GET /api/inbox/counts": { json: { all: 1, me: 0, threads: 1, saved: 0, agents: 0 } },
        "GET /api/inbox/saved/ids": { json: { ids: [] } },
        "GET /api/inbox/threads?limit=20": {
          json: {
            threads: [
              {
                root,
                replies: [reply],
                replyCount: 3,
                lastReplyAt: reply.createdAt,
                unread: 1,
                firstUnreadId: "rep",
              },
            ],
            next: null,
          },
        },
        "POST /api/inbox/threads/root/read": { json: {} },
      },
    },
  );
  act(() => mounted.sockets.last().connect());
  await act(async () => {});
  const reads = () =>
    mounted.fetch.requests.filter((r) => r.url.endsWith("/api/inbox/threads/root/read")).length;
  return { ...mounted, reads };
}

beforeEach(() => {
  observers.length = 0;
  vi.stubGlobal("IntersectionObserver", FakeObserver);
});

/**
 * The card is drawn with real timers; from here on time moves only when the test says, so a
 * slow machine can't carry the clock past the 1,500 ms the test stops short of.
 */
async function drawnThenStill() {
  await screen.findByText("1 new");
  vi.useFakeTimers();
}
afterEach(() => {
  restoreFetch();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  localStorage.clear();
});

it("draws the card with its root, the replies not loaded and the new one", async () => {
  await mount();
  const card = await screen.findByRole("listitem", { name: "Thread: Tomás Ruiz" });
  expect(card).toHaveTextContent("Launch plan?");
  expect(card).toHaveTextContent("2 more replies");
  expect(card).toHaveTextContent("1 new");
  expect(card.querySelector(".pm-activity__card-msg--new")).toHaveTextContent("Friday.");
});

it("marks a card seen after 1,500 ms at least half in view with the window focused", async () => {
  const { reads } = await mount();
  await drawnThenStill();
  act(() => observers.at(-1)!.fire(0.4));
  await act(async () => vi.advanceTimersByTime(3_000));
  expect(reads()).toBe(0);

  act(() => observers.at(-1)!.fire(0.6));
  await act(async () => vi.advanceTimersByTime(1_499));
  expect(reads()).toBe(0);
  await act(async () => vi.advanceTimersByTime(1));
  expect(reads()).toBe(1);
  expect(screen.queryByText("1 new")).toBeNull();
});

it("waits for the window's focus", async () => {
  const { reads } = await mount();
  await drawnThenStill();
  page!.isFocused = false;
  act(() => observers.at(-1)!.fire(1));
  await act(async () => vi.advanceTimersByTime(5_000));
  expect(reads()).toBe(0);
  page!.isFocused = true;
  act(() => page!.fire("focus"));
  await act(async () => vi.advanceTimersByTime(1_500));
  expect(reads()).toBe(1);
});
