// The details panel in the layout, over a fake server: opened and closed through the page-wide
// selection, with a pull request's details read from the server.
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { openLink } from "../../../desktop";
import { createApi } from "../../../lib/api/client";
import { installFakeFetch, type FakeFetch, type FakeRoutes } from "../../../lib/api/testing";
import type { Me } from "../../../lib/api/types";
import { memoryStore } from "../../../lib/accounts/storage";
import { createAccountsStore } from "../../../lib/accounts/store";
import { SessionProvider } from "../../../lib/accounts/session";
import { WorkspaceProvider } from "../../../lib/live";
import { FakePage, conversation, fakeSockets, member, message } from "../../../lib/live/testing";
import { setStorageForTests } from "../../../lib/prefs/storage";
import { memoryStorage } from "../../../lib/prefs/testing";
import { Layout } from "../../../shell/Layout";
import { ToastProvider } from "../../../ui";
import { selectEvent, toggleSelectedEvent } from "../selection";
import { EventDetails } from "./lazy";

vi.mock("../../../desktop", async (original) => ({
  ...(await original<typeof import("../../../desktop")>()),
  openLink: vi.fn(),
}));

vi.setConfig({ testTimeout: 15_000 });

const SERVER = "https://team.example.com";
const viewer = member({ id: "m-me", displayName: "Ada Quist", role: "owner" });
const room = conversation({ id: "c-dev", name: "dev", memberIds: ["m-me"] });
const PR_URL = "https://github.com/acme/web/pull/12";

const pull = message({
  id: "m-pr",
  roomId: room.id,
  authorMemberId: "m-relay",
  bot: { id: "b-1", name: "GitHub", kind: "github" },
  blocks: [
    {
      type: "event",
      icon: "pull",
      title: "Add rate limits #12",
      url: PR_URL,
      status: { label: "Open", tone: "info" },
      source: "acme/web · pull request #12",
      meta: [{ text: "feat/limits → main", code: true }],
      body: "The event's own words.",
    },
    {
      type: "steps",
      title: "Lint",
      steps: [{ label: "eslint", state: "done" }],
    },
    {
      type: "steps",
      title: "Tests",
      steps: [
        { label: "unit", state: "done" },
        { label: "e2e", state: "failed", detail: "2 failed" },
      ],
    },
  ],
} as Parameters<typeof message>[0]);

const push = message({
  id: "m-push",
  roomId: room.id,
  authorMemberId: "m-relay",
  bot: { id: "b-1", name: "GitHub", kind: "github" },
  blocks: [
    {
      type: "event",
      icon: "commit",
      title: "pushed 3 new commits to main",
      source: "acme/web · push",
    },
  ],
} as Parameters<typeof message>[0]);

// A pull request with nothing of its own to describe it.
const bare = message({
  id: "m-bare",
  roomId: room.id,
  authorMemberId: "m-relay",
  bot: { id: "b-1", name: "GitHub", kind: "github" },
  blocks: [{ type: "event", title: "Tidy up", source: "acme/web · pull request #13" }],
} as Parameters<typeof message>[0]);

const twelve = Array.from({ length: 12 }, (_, i) => ({
  filename: `src/part${i + 1}.ts`,
  status: "modified",
  additions: i,
  deletions: 1,
  blob_url: `https://github.com/acme/web/blob/abc/src/part${i + 1}.ts`,
}));

let fetch: FakeFetch | undefined;
// The panel's chunk is fetched once here, so no test waits on the first import.
beforeAll(async () => {
  await EventDetails.preload();
});
beforeEach(() => setStorageForTests(memoryStorage(new Map())));
afterEach(() => {
  act(() => selectEvent(null));
  fetch?.restore();
  fetch = undefined;
  setStorageForTests(null);
  vi.mocked(openLink).mockClear();
});

async function mount(routes: FakeRoutes, features = ["github-pull-details"]) {
  window.innerWidth = 1280;
  const workspace = { id: "w-1", name: "Hollin Works", capabilities: { features } };
  const me: Me = {
    user: { id: "u-1", name: "Ada Quist", email: "ada@example.com" },
    workspace,
    workspaces: [{ id: "w-1", name: "Hollin Works" }],
    member: viewer,
  };
  const empty = { json: [] };
  fetch = installFakeFetch({
    "GET /api/me": { json: me },
    "GET /api/workspaces": { json: me.workspaces },
    "GET /api/workspace": { json: workspace },
    "GET /api/members": { json: [viewer] },
    "GET /api/conversations": { json: [room] },
    "GET /api/gateways": empty,
    "GET /api/approvals": empty,
    "GET /api/permissions": empty,
    "GET /api/scheduled": empty,
    "GET /api/rooms/c-dev/messages": { json: [pull, push, bare] },
    "GET /api/rooms/c-dev/runs": empty,
    ...routes,
  });
  const accounts = createAccountsStore(memoryStore());
  const account = { server: SERVER, token: "tok", userId: "u-1", name: "Ada Quist", email: "" };
  accounts.signedIn(account, "w-1");
  render(
    <ToastProvider>
      <SessionProvider store={accounts} storage={memoryStore()}>
        <WorkspaceProvider
          api={createApi(SERVER, "tok", "w-1")}
          account={account}
          me={me}
          options={{ socket: fakeSockets().factory, page: new FakePage() }}
        >
          <Layout />
        </WorkspaceProvider>
      </SessionProvider>
    </ToastProvider>,
  );
  await act(async () => {});
}

const panel = () => screen.queryByRole("complementary", { name: /details$/i });
const tab = (name: RegExp) => within(panel()!).getByRole("tab", { name });

async function openPanel(messageId = pull.id) {
  act(() => toggleSelectedEvent({ roomId: room.id, messageId }));
  await waitFor(() => expect(panel()).not.toBeNull());
  return panel()!;
}

describe("the event details panel", () => {
  it("says so when the message is gone", async () => {
    await mount({});
    const shown = await openPanel("m-missing");
    expect(shown.getAttribute("aria-label")).toBe("Details");
    expect(shown.textContent).toContain("This update is no longer in view.");
    fireEvent.click(within(shown).getByRole("button", { name: "Close details" }));
    expect(panel()).toBeNull();
  });

  it("lists 12 files without diffs from the server, each opening on GitHub", async () => {
    await mount({
      "GET /api/messages/m-pr/github/pull": {
        json: { description: "Read **from GitHub**.", files: twelve },
      },
    });
    const shown = await openPanel();
    expect(shown.getAttribute("aria-label")).toBe("Pull request details");
    expect(within(shown).getByRole("heading", { level: 2 }).textContent).toBe(
      "Pull request · acme/web",
    );
    await waitFor(() => expect(shown.textContent).toContain("Read from GitHub."));
    expect(shown.textContent).toContain("1 failing check");
    expect(tab(/^Checks/).textContent).toBe("Checks 1 failing");
    await waitFor(() => expect(tab(/^Files/).textContent).toBe("Files 12"));

    fireEvent.click(tab(/^Checks/));
    const groups = within(shown).getAllByRole("group");
    expect(groups.map((g) => g.querySelector("summary")?.textContent)).toEqual(["Tests", "Lint"]);

    fireEvent.click(tab(/^Files/));
    expect(shown.textContent).toContain(
      "This server doesn't send diffs yet: each file opens on GitHub.",
    );
    const files = within(shown).getAllByRole("button", { name: /: Open on GitHub$/ });
    expect(files).toHaveLength(12);
    fireEvent.click(files[11]!);
    expect(openLink).toHaveBeenCalledWith(twelve[11]!.blob_url);
  });

  it("opens the first 5 diffs, numbered, and goes to a closed one from its file", async () => {
    const files = Array.from({ length: 7 }, (_, i) => ({
      filename: `lib/f${i + 1}.ts`,
      status: i === 0 ? "added" : "modified",
      additions: 1,
      deletions: 1,
      patch: `@@ -${i + 10},2 +${i + 10},2 @@\n same\n-old\n+new`,
    }));
    await mount({ "GET /api/messages/m-pr/github/pull": { json: { description: "", files } } });
    const shown = await openPanel();
    await waitFor(() => expect(tab(/^Files/).textContent).toBe("Files 7"));
    fireEvent.click(tab(/^Files/));
    const heads = () => within(shown).getAllByRole("button", { expanded: true });
    expect(heads().map((h) => h.textContent)).toEqual(files.slice(0, 5).map((f) => f.filename));
    // Closed diffs aren't drawn.
    expect(shown.querySelectorAll(".pm-blocks__diff")).toHaveLength(5);
    const first = shown.querySelector(".pm-blocks__diff")!;
    expect([...first.querySelectorAll(".pm-blocks__diff-line")].map((l) => l.textContent)).toEqual([
      "@@ -10,2 +10,2 @@",
      "1010 same",
      "11−old",
      "11+new",
    ]);
    // Where it scrolls to is seen in the browser: jsdom lays nothing out.
    fireEvent.click(within(shown).getByRole("button", { name: "lib/f7.ts: Go to its changes" }));
    expect(shown.querySelectorAll(".pm-blocks__diff")).toHaveLength(6);
    fireEvent.click(within(shown).getByRole("button", { name: "lib/f1.ts", expanded: true }));
    expect(shown.querySelectorAll(".pm-blocks__diff")).toHaveLength(5);
  });

  it("shows the failure and still what the event carries", async () => {
    await mount({
      "GET /api/messages/m-pr/github/pull": {
        status: 502,
        json: { error: "GitHub is unreachable" },
      },
    });
    const shown = await openPanel();
    expect(shown.textContent).toContain("The event's own words.");
    fireEvent.click(tab(/^Files/));
    await waitFor(() => expect(shown.textContent).toMatch(/GitHub didn't send them: \S/));
    expect(within(shown).getByRole("button", { name: "See the files on GitHub" })).toBeTruthy();
    fireEvent.click(within(shown).getByRole("button", { name: "See the files on GitHub" }));
    expect(openLink).toHaveBeenCalledWith(`${PR_URL}/files`);
  });

  it("names a failed read when nothing else describes the pull request", async () => {
    let answer: (reply: { status: number; json: unknown }) => void = () => {};
    await mount({
      "GET /api/messages/m-bare/github/pull": () => new Promise((resolve) => (answer = resolve)),
    });
    const shown = await openPanel(bare.id);
    await waitFor(() =>
      expect(shown.textContent).toContain("Reading the description from GitHub…"),
    );
    await act(async () => answer({ status: 404, json: { error: "Not found" } }));
    await waitFor(() =>
      expect(shown.textContent).toMatch(/Couldn't read the description from GitHub: \S/),
    );
    expect(shown.textContent).not.toContain("Reading the description");
  });

  it("reads nothing without the feature", async () => {
    await mount({}, []);
    await openPanel();
    expect(fetch!.requests.some((r) => r.url.includes("/github/pull"))).toBe(false);
    expect(tab(/^Files/).textContent).toBe("Files");
  });

  it("closes when the same card is selected again, and on Escape", async () => {
    await mount({ "GET /api/messages/m-pr/github/pull": { json: { description: "", files: [] } } });
    await openPanel();
    act(() => toggleSelectedEvent({ roomId: room.id, messageId: pull.id }));
    expect(panel()).toBeNull();

    await openPanel();
    act(
      () =>
        void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })),
    );
    expect(panel()).toBeNull();
  });

  it("starts on Summary again when another card is selected", async () => {
    await mount({
      "GET /api/messages/m-pr/github/pull": { json: { description: "", files: twelve } },
    });
    await openPanel();
    fireEvent.click(tab(/^Checks/));
    expect(tab(/^Checks/).getAttribute("aria-selected")).toBe("true");
    act(() => selectEvent({ roomId: room.id, messageId: push.id }));
    await waitFor(() => expect(panel()!.getAttribute("aria-label")).toBe("Push details"));
    expect(tab(/^Summary/).getAttribute("aria-selected")).toBe("true");
    const details = panel()!.querySelector(".pm-blocks__facts")!.textContent;
    expect(details).toContain("Branchmain");
    expect(details).toContain("Commits3");
  });
});
