import { act, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { FakeRoutes, RecordedRequest } from "../lib/api/testing";
import { INBOX_TAB_KEY } from "../lib/storageKeys";
import { conversation } from "../lib/live/testing";
import { mountInWorkspace, msg, restoreFetch } from "../messages/actions/testWorkspace";
import { ActivityPage } from "./ActivityPage";
import { InboxProvider } from "./provider";

vi.setConfig({ testTimeout: 15_000 });

const COUNTS = { all: 1, me: 1, threads: 0, saved: 1, agents: 0 };
const mention = msg({ id: "m-1", authorMemberId: "m-other", body: "@nelka can you look?" });
const older = msg({
  id: "m-2",
  roomId: "d-1",
  authorMemberId: "m-other",
  body: "Thanks!",
  createdAt: new Date(Date.now() - 30 * 86_400_000).toISOString(),
});
const ITEMS = {
  items: [
    { message: mention, unread: true, saved: false, reasons: ["mention"] },
    { message: older, unread: false, saved: true, reasons: ["dm"], where: null },
  ],
  next: null,
};

async function mount(tab: string, routes: FakeRoutes = {}) {
  localStorage.setItem(INBOX_TAB_KEY, JSON.stringify({ tab }));
  const mounted = await mountInWorkspace(
    <InboxProvider>
      <ActivityPage />
    </InboxProvider>,
    {
      conversations: [
        conversation({ id: "r-1", name: "general" }),
        conversation({ id: "d-1", kind: "dm", memberIds: ["m-me", "m-other"] }),
      ],
      routes: {
        "GET /api/inbox/counts": { json: COUNTS },
        "GET /api/inbox/saved/ids": { json: { ids: [] } },
        "GET /api/inbox?filter=all&limit=50": { json: ITEMS },
        ...routes,
      },
    },
  );
  act(() => mounted.sockets.last().connect());
  await act(async () => {});
  return mounted;
}

const sent = (fetch: Awaited<ReturnType<typeof mount>>["fetch"], method: string, path: string) =>
  fetch.requests.filter((r) => r.method === method && r.url.endsWith(path));

afterEach(() => {
  restoreFetch();
  localStorage.clear();
});

it("groups the list, names who did what where, and marks an opened item read", async () => {
  const { fetch } = await mount("all", { "POST /api/inbox/read": { json: { ...COUNTS, all: 0 } } });
  expect(await screen.findByText("1 unread")).toBeInTheDocument();
  expect(screen.getByText("1 saved for later")).toBeInTheDocument();
  const list = await screen.findByRole("list", { name: "Activity" });
  const headings = within(list)
    .getAllByRole("heading")
    .map((h) => h.textContent);
  expect(headings).toEqual(["Unread 1", "Earlier 1"]);
  const row = within(list).getByRole("listitem", { name: "Tomás Ruiz mentioned you" });
  expect(row).toHaveTextContent("Tomás Ruiz mentioned you in #general");
  expect(
    within(list).getByRole("listitem", { name: "Tomás Ruiz sent you a message" }),
  ).not.toHaveTextContent(" in ");

  const jumps: unknown[] = [];
  const onJump = (e: Event) => jumps.push((e as CustomEvent).detail);
  window.addEventListener("pellmora:jump", onJump);
  await userEvent.click(within(row).getByRole("button", { name: "Open (Enter)" }));
  window.removeEventListener("pellmora:jump", onJump);
  expect(jumps).toEqual([{ roomId: "r-1", messageId: "m-1", parentId: null }]);
  expect(sent(fetch, "POST", "/api/inbox/read")[0]!.body).toEqual({ messageIds: ["m-1"] });
  await waitFor(() => expect(screen.getByText("All caught up")).toBeInTheDocument());
});

it("saves with a toast, unsaves with Undo, and undoes a refused read toggle", async () => {
  const { fetch } = await mount("all", {
    "PUT /api/inbox/saved/m-1": { json: {} },
    "DELETE /api/inbox/saved/m-2": { json: {} },
    "PUT /api/inbox/saved/m-2": { json: {} },
    "POST /api/inbox/unread": { status: 500, json: { error: "Try later." } },
  });
  const list = await screen.findByRole("list", { name: "Activity" });
  const first = within(list).getByRole("listitem", { name: "Tomás Ruiz mentioned you" });
  await userEvent.click(within(first).getByRole("button", { name: "Save for later (s)" }));
  expect(await screen.findByText("Saved for later")).toBeInTheDocument();
  expect(
    within(first).getByRole("button", { name: "Saved for later · remove (s)" }),
  ).toBeInTheDocument();

  const second = within(list).getByRole("listitem", { name: "Tomás Ruiz sent you a message" });
  await userEvent.click(
    within(second).getByRole("button", { name: "Saved for later · remove (s)" }),
  );
  await userEvent.click(await screen.findByRole("button", { name: "Undo" }));
  await waitFor(() => expect(sent(fetch, "PUT", "/api/inbox/saved/m-2")).toHaveLength(1));

  await userEvent.click(within(second).getByRole("button", { name: "Mark unread (e)" }));
  expect(await screen.findByText("Try later.")).toBeInTheDocument();
  // Back where it was, read.
  const restored = screen.getByRole("listitem", { name: "Tomás Ruiz sent you a message" });
  expect(within(restored).getByRole("button", { name: "Mark unread (e)" })).toBeInTheDocument();
  expect(restored).not.toHaveAttribute("data-unread");
});

it("moves with j and k, and e toggles the selected row", async () => {
  const { fetch } = await mount("all", { "POST /api/inbox/read": { json: COUNTS } });
  await screen.findByRole("list", { name: "Activity" });
  await userEvent.keyboard("k");
  const rows = screen.getAllByRole("listitem").filter((li) => li.dataset.rowIndex !== undefined);
  expect(rows[0]).toHaveAttribute("aria-selected", "true");
  await userEvent.keyboard("jj");
  expect(rows[1]).toHaveAttribute("aria-selected", "true");
  await userEvent.keyboard("k");
  await userEvent.keyboard("e");
  await waitFor(() => expect(sent(fetch, "POST", "/api/inbox/read")).toHaveLength(1));
  expect(
    screen.getByText(/j k to move · Enter to open · e read or unread · s save for later/),
  ).toBeInTheDocument();
});

it("shows older items after the listed ones, without repeating any", async () => {
  const oldest = msg({
    id: "m-3",
    authorMemberId: "m-other",
    body: "Oldest",
    createdAt: older.createdAt,
  });
  const { fetch } = await mount("all", {
    "GET /api/inbox?filter=all&limit=50": { json: { ...ITEMS, next: "c-1" } },
    "GET /api/inbox?filter=all&before=c-1&limit=50": {
      json: {
        items: [
          ITEMS.items[1],
          { message: oldest, unread: false, saved: false, reasons: ["mention"] },
        ],
        next: null,
      },
    },
  });
  await screen.findByRole("list", { name: "Activity" });
  await userEvent.click(screen.getByRole("button", { name: "Show older" }));
  await screen.findByText("Oldest");
  const rows = screen.getAllByRole("listitem").filter((li) => li.dataset.rowIndex !== undefined);
  expect(rows.map((r) => r.getAttribute("aria-label"))).toEqual([
    "Tomás Ruiz mentioned you",
    "Tomás Ruiz sent you a message",
    "Tomás Ruiz mentioned you",
  ]);
  expect(screen.queryByRole("button", { name: "Show older" })).toBeNull();
  expect(sent(fetch, "GET", "/api/inbox?filter=all&before=c-1&limit=50")).toHaveLength(1);
});

it("says when a first load fails, and tries again", async () => {
  const { fetch } = await mount("me", {
    "GET /api/inbox?filter=me&limit=50": { status: 500, json: { error: "Database away." } },
  });
  expect(await screen.findByText("Couldn't load Activity: Database away.")).toBeInTheDocument();
  fetch.routes["GET /api/inbox?filter=me&limit=50"] = { json: { items: [], next: null } };
  await userEvent.click(screen.getByRole("button", { name: "Try again" }));
  expect(
    await screen.findByText(
      "No @mentions or direct messages. When someone mentions you or writes to you, it's here.",
    ),
  ).toBeInTheDocument();
});

describe("Saved", () => {
  const savedItem = (fields = {}) => ({
    message: mention,
    savedAt: new Date().toISOString(),
    doneAt: null,
    reminder: null,
    where: null,
    ...fields,
  });

  it("marks done with Undo, and sets a reminder from the menu", async () => {
    const tomorrow = new Date();
    tomorrow.setDate(tomorrow.getDate() + 1);
    tomorrow.setHours(9, 0, 0, 0);
    const { fetch } = await mount("saved", {
      "GET /api/inbox/saved?done=0": { json: { items: [savedItem()] } },
      "PATCH /api/inbox/saved/m-1": (req: RecordedRequest) => ({
        json: savedItem({
          reminder: (req.body as { remindAt?: string }).remindAt
            ? { remindAt: (req.body as { remindAt: string }).remindAt }
            : null,
        }),
      }),
    });
    const list = await screen.findByRole("list", { name: "Saved" });
    await userEvent.click(within(list).getByRole("button", { name: "Remind me" }));
    await userEvent.click(screen.getByRole("menuitem", { name: /^Tomorrow at 9:00/ }));
    expect(await screen.findByText("I'll remind you tomorrow at 9:00 AM")).toBeInTheDocument();
    expect(sent(fetch, "PATCH", "/api/inbox/saved/m-1")[0]!.body).toEqual({
      remindAt: tomorrow.toISOString(),
    });
    expect(within(list).getByText(/Reminds you tomorrow at 9:00 AM/)).toBeInTheDocument();

    await userEvent.click(within(list).getByRole("button", { name: "Mark done (e)" }));
    expect(screen.queryByRole("list", { name: "Saved" })).toBeNull();
    await userEvent.click(await screen.findByRole("button", { name: "Undo" }));
    await waitFor(() =>
      expect(sent(fetch, "PATCH", "/api/inbox/saved/m-1").map((r) => r.body)).toEqual([
        { remindAt: tomorrow.toISOString() },
        { done: true },
        { done: false },
      ]),
    );
  });

  it("picks a reminder time in its dialog, and takes a reminder away", async () => {
    const set = new Date(Date.now() + 2 * 86_400_000).toISOString();
    const { fetch } = await mount("saved", {
      "GET /api/inbox/saved?done=0": {
        json: { items: [savedItem({ reminder: { remindAt: set } })] },
      },
      "PATCH /api/inbox/saved/m-1": (req: RecordedRequest) => ({
        json: savedItem({
          reminder: (req.body as { remindAt: string | null }).remindAt ? { remindAt: set } : null,
        }),
      }),
    });
    const list = await screen.findByRole("list", { name: "Saved" });
    await userEvent.click(within(list).getByRole("button", { name: "Change the reminder" }));
    await userEvent.click(screen.getByRole("menuitem", { name: "Pick a date and time…" }));
    const dialog = screen.getByRole("dialog", { name: "Remind me about this" });
    expect(within(dialog).getByText(/^Reminds you/)).toBeInTheDocument();
    await userEvent.click(within(dialog).getByRole("button", { name: "Set reminder" }));
    expect(await screen.findByText(/^I'll remind you /)).toBeInTheDocument();
    expect(sent(fetch, "PATCH", "/api/inbox/saved/m-1")[0]!.body).toEqual({ remindAt: set });

    await userEvent.click(within(list).getByRole("button", { name: "Change the reminder" }));
    await userEvent.click(screen.getByRole("menuitem", { name: "No reminder" }));
    expect(await screen.findByText("Reminder removed")).toBeInTheDocument();
    expect(sent(fetch, "PATCH", "/api/inbox/saved/m-1")[1]!.body).toEqual({ remindAt: null });
    expect(within(list).getByRole("button", { name: "Remind me" })).toBeInTheDocument();
  });

  it("shows its own empty texts", async () => {
    await mount("saved", {
      "GET /api/inbox/saved?done=0": { json: { items: [] } },
      "GET /api/inbox/saved?done=1": { json: { items: [] } },
    });
    expect(await screen.findByText(/^Nothing saved\. Use Save for later/)).toBeInTheDocument();
    await userEvent.click(screen.getByRole("radio", { name: "Done" }));
    expect(
      await screen.findByText("Nothing done yet. Saved messages you mark done move here."),
    ).toBeInTheDocument();
    expect(screen.getByText(/e done · s remove from Saved/)).toBeInTheDocument();
  });
});

it("lists decisions above the agents' answers, and approves from the row", async () => {
  const { fetch } = await mount("agents", {
    "GET /api/inbox?filter=agents&limit=50": { json: { items: [], next: null } },
    "GET /api/approvals": {
      json: [
        {
          run: { id: "run-1", agentMemberId: "a-scout", requestedBy: "m-other", status: "waiting" },
          text: "Please **deploy** the staging build",
          where: "#general",
        },
      ],
    },
    "GET /api/permissions": { json: [{ id: "p1", status: "pending", summary: "Run npm install" }] },
    "POST /api/runs/run-1/approve": { json: {} },
  });
  const needs = await screen.findByRole("region", { name: "Needs your decision" });
  expect(needs).toHaveTextContent("Needs your decision 2");
  expect(needs).toHaveTextContent("Tomás asks Scout in #general");
  expect(needs).toHaveTextContent("“Please deploy the staging build”");
  expect(needs).toHaveTextContent("Run npm install");
  expect(screen.getByText("2 decisions need you")).toBeInTheDocument();
  expect(screen.getByRole("tab", { name: /^Agents/ })).toHaveTextContent("Agents2");
  // Nothing answered yet, but decisions wait: no empty text.
  expect(screen.queryByText("No agents have answered you or are waiting on you.")).toBeNull();
  await userEvent.click(within(needs).getByRole("button", { name: "Approve" }));
  expect(await screen.findByText("Approved. Scout will start.")).toBeInTheDocument();
  expect(sent(fetch, "POST", "/api/runs/run-1/approve")).toHaveLength(1);
});

describe("a long list", () => {
  // jsdom lays nothing out: a pane 300 pixels high, headings of 30 and rows of 60, and a list
  // at the pane's top that moves up as the pane scrolls.
  let restore: () => void = () => {};
  beforeEach(() => {
    const client = Object.getOwnPropertyDescriptor(Element.prototype, "clientHeight")!;
    const offset = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "offsetHeight")!;
    const rect = Element.prototype.getBoundingClientRect;
    Element.prototype.getBoundingClientRect = function (this: Element) {
      const own = rect.call(this);
      if (!this.classList.contains("pm-activity__list")) return own;
      const top = -(this.parentElement?.scrollTop ?? 0);
      return { ...own, top, y: top };
    };
    Object.defineProperty(Element.prototype, "clientHeight", {
      configurable: true,
      get(this: Element) {
        return this.classList.contains("pm-activity__body") ? 300 : 0;
      },
    });
    Object.defineProperty(HTMLElement.prototype, "offsetHeight", {
      configurable: true,
      get(this: HTMLElement) {
        if (this.classList.contains("pm-activity__row")) return 60;
        return this.classList.contains("pm-activity__group-head") ? 30 : 0;
      },
    });
    restore = () => {
      Element.prototype.getBoundingClientRect = rect;
      Object.defineProperty(Element.prototype, "clientHeight", client);
      Object.defineProperty(HTMLElement.prototype, "offsetHeight", offset);
    };
  });
  afterEach(() => restore());

  const many = {
    items: Array.from({ length: 50 }, (_, i) => ({
      message: msg({ id: `m-${i}`, authorMemberId: "m-other", body: `Note ${i}` }),
      unread: false,
      saved: false,
      reasons: ["mention"],
    })),
    next: null,
  };
  const rows = () =>
    screen.getAllByRole("listitem").filter((li) => li.dataset.rowIndex !== undefined);

  it("mounts the rows near the view, and the keys mount the row they select", async () => {
    await mount("all", { "GET /api/inbox?filter=all&limit=50": { json: many } });
    await screen.findByRole("list", { name: "Activity" });
    // One heading and the rows of two screens (the view and one below).
    expect(rows().length).toBeLessThan(15);
    expect(rows()[0]).toHaveAttribute("aria-posinset", "1");
    expect(rows()[0]).toHaveAttribute("aria-setsize", "50");
    expect(screen.getByRole("heading", { name: / 50$/ })).toBeInTheDocument();

    // Scrolled to the end, the first rows are gone; the selection comes back with them.
    await userEvent.keyboard("j");
    expect(rows()[0]).toHaveAttribute("aria-selected", "true");
    const pane = screen.getByRole("tabpanel");
    pane.scrollTop = 2700;
    act(() => {
      pane.dispatchEvent(new Event("scroll"));
    });
    expect(screen.getByText("Note 49")).toBeInTheDocument();
    // The selected row stays mounted, with its group's heading.
    const shown = rows().map((r) => r.dataset.rowIndex);
    expect(shown).toContain("0");
    expect(shown).not.toContain("5");
    await userEvent.keyboard("j");
    const second = rows().find((r) => r.dataset.rowIndex === "1");
    expect(second).toHaveAttribute("aria-selected", "true");
  });
});
