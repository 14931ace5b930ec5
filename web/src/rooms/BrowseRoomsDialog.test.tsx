import { act, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { conversation } from "../lib/live/testing";
import { ROOM, mountInWorkspace, restoreFetch } from "../messages/actions/testWorkspace";
import { onBus, sendBus } from "../shell/bus";
import { RoomsHost } from "./RoomsHost";
import { browseSubtitle } from "./browse";

afterEach(restoreFetch);
vi.setConfig({ testTimeout: 15_000 });

const LISTING = [
  { id: "r-1", name: "general", topic: "Everyone", memberCount: 3, joined: true },
  { id: "r-launch", name: "launch", topic: "Q3 launch plan", memberCount: 2, joined: false },
  { id: "r-ops", name: "ops", topic: "Pager and deploys", memberCount: 1, joined: false },
];

async function openBrowse(detail?: unknown, routes = {}) {
  const mounted = await mountInWorkspace(<RoomsHost />, {
    conversations: [ROOM],
    routes: { "GET /api/rooms/browse": { json: LISTING }, ...routes },
  });
  act(() => sendBus("pellmora:browse-rooms", detail));
  const dialog = await screen.findByRole("dialog", { name: "Browse rooms" });
  await within(dialog).findByText(/public rooms in Atlas|public room in Atlas/);
  return { ...mounted, dialog };
}

const names = (dialog: HTMLElement) =>
  within(dialog)
    .queryAllByRole("listitem")
    .map((li) => li.querySelector(".pm-browse-rooms__name")?.textContent);

describe("Browse rooms", () => {
  it.each([
    [1, "1 public room in Atlas"],
    [3, "3 public rooms in Atlas"],
  ])("counts %i listed room(s)", (n, text) => {
    expect(browseSubtitle(n, "Atlas")).toBe(text);
  });

  it("filters by name or topic, ignoring a leading #, and says when nothing matches", async () => {
    const { dialog } = await openBrowse({ query: "#la" });
    const find = within(dialog).getByRole("searchbox", { name: "Find a room by name or topic" });
    expect(find).toHaveValue("#la");
    expect(names(dialog)).toEqual(["#launch"]);
    await userEvent.clear(find);
    await userEvent.type(find, "DEPLOY");
    expect(names(dialog)).toEqual(["#ops"]);
    await userEvent.clear(find);
    await userEvent.type(find, "zzz");
    expect(within(dialog).getByText("No public room matches “zzz”.")).toBeInTheDocument();
  });

  it("opens a joined room, and joins another, opening it with a toast", async () => {
    const { dialog, fetch, ws } = await openBrowse(undefined, {
      "POST /api/rooms/r-launch/join": { json: conversation({ id: "r-launch", name: "launch" }) },
    });
    const opened: unknown[] = [];
    const stop = onBus("pellmora:open-conversation", (d) => opened.push(d));
    const general = within(dialog).getAllByRole("listitem")[0]!;
    expect(general).toHaveTextContent("Joined");

    await userEvent.click(within(dialog).getByRole("button", { name: "Join #launch" }));
    expect(
      fetch.requests.some((r) => r.method === "POST" && r.url.endsWith("/r-launch/join")),
    ).toBe(true);
    expect(await screen.findByText("You joined #launch")).toBeInTheDocument();
    expect(opened).toEqual([{ id: "r-launch" }]);
    expect(ws().state.conversations.has("r-launch")).toBe(true);
    expect(screen.queryByRole("dialog")).toBeNull();

    act(() => sendBus("pellmora:browse-rooms"));
    const again = await screen.findByRole("dialog", { name: "Browse rooms" });
    const [first] = await within(again).findAllByRole("listitem");
    await userEvent.click(within(first!).getByRole("button", { name: "Open" }));
    expect(opened).toEqual([{ id: "r-launch" }, { id: "r-1" }]);
    stop();
  });

  it("keeps the dialog open and says why when joining fails", async () => {
    const { dialog } = await openBrowse(undefined, {
      "POST /api/rooms/r-ops/join": { status: 403, json: { error: "You can't join #ops." } },
    });
    await userEvent.click(within(dialog).getByRole("button", { name: "Join #ops" }));
    expect(await screen.findByText("You can't join #ops.")).toBeInTheDocument();
    expect(within(dialog).getByRole("button", { name: "Join #ops" })).toBeEnabled();
  });

  it("says there are none yet, and hands over to Create a room", async () => {
    await mountInWorkspace(<RoomsHost />, { routes: { "GET /api/rooms/browse": { json: [] } } });
    act(() => sendBus("pellmora:browse-rooms"));
    const dialog = await screen.findByRole("dialog", { name: "Browse rooms" });
    expect(await within(dialog).findByText("No public rooms yet.")).toBeInTheDocument();
    expect(within(dialog).getByText("0 public rooms in Atlas")).toBeInTheDocument();
    expect(
      within(dialog).getByText("Private rooms aren't listed: someone in one adds you."),
    ).toBeInTheDocument();
    await userEvent.click(within(dialog).getByRole("button", { name: "Create a room" }));
    expect(await screen.findByRole("dialog", { name: "Create a room" })).toBeInTheDocument();
    expect(screen.queryByRole("dialog", { name: "Browse rooms" })).toBeNull();
  });

  it("shows why the listing couldn't be read instead of claiming there are no rooms", async () => {
    await mountInWorkspace(<RoomsHost />, {
      routes: { "GET /api/rooms/browse": { status: 500, json: { error: "Server trouble." } } },
    });
    act(() => sendBus("pellmora:browse-rooms"));
    const dialog = await screen.findByRole("dialog", { name: "Browse rooms" });
    expect(await within(dialog).findByRole("alert")).toHaveTextContent("Server trouble.");
    expect(within(dialog).queryByText("No public rooms yet.")).toBeNull();
  });
});
