import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createApi } from "../lib/api/client";
import { installFakeFetch, type FakeFetch } from "../lib/api/testing";
import type { Me } from "../lib/api/types";
import { WorkspaceProvider } from "../lib/live";
import { FakePage, conversation, fakeSockets, member } from "../lib/live/testing";
import { setStorageForTests } from "../lib/prefs/storage";
import { memoryStorage } from "../lib/prefs/testing";
import { ToastProvider, avatarColor } from "../ui";
import { PresenceProvider } from "../people";
import { ROOM_PALETTE } from "../rooms";
import { onBus } from "./bus";
import { Sidebar, type SidebarProps } from "./Sidebar";
import { SidebarSlotsProvider, type SidebarSlots } from "./sidebarSlots";

const SERVER = "https://team.example.com";
const viewer = member({ id: "m-me", displayName: "Nelka Dev", role: "member" });
const rina = member({ id: "m-rina", displayName: "Rina Solberg" });
const ode = member({ id: "m-ode", displayName: "Ode Lund" });
const scout = member({
  id: "a-scout",
  kind: "agent",
  displayName: "Scout",
  agent: { ownerMemberId: "m-rina", shareMode: "everyone", runtime: "codex" },
});

let fetch: FakeFetch;
let stored: Map<string, string>;

beforeEach(() => {
  stored = new Map();
  setStorageForTests(memoryStorage(stored));
});

afterEach(() => {
  fetch.restore();
  setStorageForTests(null);
});

vi.setConfig({ testTimeout: 15_000 });

async function mount(
  routes: Record<string, { json?: unknown; status?: number }> = {},
  features: string[] = ["notes", "huddles", "inbox"],
  slots: SidebarSlots = {},
) {
  const workspace = {
    id: "w-1",
    name: "Atlas",
    capabilities: { features, files: false },
  };
  const me: Me = {
    user: { id: "u-1", name: "Nelka Dev", email: "nelka@example.com" },
    workspace,
    workspaces: [],
    member: viewer,
  };
  fetch = installFakeFetch({
    "GET /api/workspace": { json: workspace },
    "GET /api/members": { json: [viewer, rina, ode, scout] },
    "GET /api/conversations": {
      json: [
        conversation({ id: "c-general", name: "general", icon: "rocket", color: "slate" }),
        conversation({ id: "c-secret", name: "secret", private: true, notify: "off" }),
        conversation({ id: "c-ode", kind: "dm", memberIds: ["m-me", "m-ode"] }),
        conversation({
          id: "c-watch",
          kind: "dm",
          memberIds: ["m-rina", "m-x"],
          observerIds: ["m-me"],
        }),
        conversation({ id: "c-gone", kind: "agent", agentId: "a-gone", memberIds: ["m-me"] }),
        conversation({
          id: "c-pair",
          kind: "dm",
          purpose: "agent_chat",
          memberIds: ["a-scout"],
          observerIds: ["m-me"],
          agents: [{ memberId: "a-scout" }],
        }),
      ],
    },
    "GET /api/gateways": { json: [] },
    "GET /api/approvals": { json: [] },
    "GET /api/permissions": {
      json: [{ id: "p-1", agentMemberId: "a-scout", status: "pending" }],
    },
    "GET /api/members/presence": { json: { onlineMemberIds: ["m-me"], awayMemberIds: ["m-ode"] } },
    "GET /api/rooms/browse": { json: [] },
    ...routes,
  });
  const sockets = fakeSockets();
  const props: SidebarProps = {
    rail: false,
    switcher: {
      entries: [],
      open: { server: SERVER, id: "w-1", name: "Atlas", agents: 1 },
    },
    current: null,
    page: null,
    openConversation: vi.fn(),
    openPage: vi.fn(),
    openMissing: vi.fn(),
    onFold: vi.fn(),
  };
  render(
    <ToastProvider>
      <WorkspaceProvider
        api={createApi(SERVER, "tok", "w-1")}
        account={{ server: SERVER, token: "tok", userId: "u-1", name: "Nelka Dev", email: "" }}
        me={me}
        options={{ socket: sockets.factory, page: new FakePage() }}
      >
        <PresenceProvider>
          <SidebarSlotsProvider value={slots}>
            <Sidebar {...props} />
          </SidebarSlotsProvider>
        </PresenceProvider>
      </WorkspaceProvider>
    </ToastProvider>,
  );
  await act(async () => {});
  return { ...props, sockets };
}

const section = (name: string) => screen.getByRole("region", { name });

describe("the sidebar's lists", () => {
  it("shows what waits from an agent someone else owns, and its chat is made when first opened", async () => {
    const props = await mount({
      "POST /api/agents/a-scout/chat": {
        json: conversation({ id: "c-scout", kind: "agent", agentId: "a-scout" }),
      },
    });
    const agents = section("Agents");
    const row = within(agents).getByRole("button", { name: /^Scout/ });
    expect(row).toHaveAttribute(
      "title",
      "Scout · Rina's · Codex · computer offline · 1 waiting for your approval",
    );
    expect(row).toHaveTextContent("Waiting");
    // The same request waits in Activity.
    expect(screen.getByRole("button", { name: "Activity" })).toHaveAttribute(
      "title",
      "Activity · 1 waiting for you · Ctrl+⇧A",
    );
    await userEvent.click(row);
    expect(props.openConversation).toHaveBeenCalledWith("c-scout");

    const removed = within(agents).getByRole("button", { name: /^Removed agent/ });
    expect(removed).toHaveAttribute("title", "Removed agent · read-only chat");
    expect(removed).toHaveTextContent("removed");
  });

  it("marks each agent as an AI agent with its presence", async () => {
    await mount();
    const row = within(section("Agents")).getByRole("button", { name: /^Scout/ });
    expect(within(row).getByRole("img", { name: "AI agent" })).toBeInTheDocument();
    // Scout's computer is offline; the dot says so beside its portrait.
    expect(
      within(row)
        .getByRole("img", { name: "offline", hidden: true })
        .closest(".pm-nav-item__glyph"),
    ).not.toBeNull();
  });

  it("colours a person from their handle everywhere: notes, direct messages and the user menu", async () => {
    await mount();
    const colourOf = (el: HTMLElement) => el.style.background;
    // Handle and name hash to different colours for both people here.
    expect(avatarColor("m-me")).not.toBe(avatarColor(null, "Nelka Dev"));
    expect(avatarColor("m-rina")).not.toBe(avatarColor(null, "Rina Solberg"));

    await userEvent.click(screen.getByRole("button", { name: /Settings & account/ }));
    const mine = screen.getAllByRole("img", { name: "Nelka Dev", hidden: true });
    // The notes entry, the user button and the menu's own row.
    expect(mine).toHaveLength(3);
    expect(mine.map(colourOf)).toEqual(Array(3).fill(`var(--avatar-${avatarColor("m-me")})`));
    expect(colourOf(screen.getByRole("img", { name: "Rina Solberg", hidden: true }))).toBe(
      `var(--avatar-${avatarColor("m-rina")})`,
    );
  });

  it("keeps the layout as it was and says why when an agent chat can't be made", async () => {
    const props = await mount({
      "POST /api/agents/a-scout/chat": { status: 403, json: { error: "Scout is paused." } },
    });
    await userEvent.click(within(section("Agents")).getByRole("button", { name: /^Scout/ }));
    expect(await screen.findByText("Scout is paused.")).toBeInTheDocument();
    expect(props.openConversation).not.toHaveBeenCalled();
  });

  it("lists notes to self first, made on first open, and marks conversations the viewer only watches", async () => {
    const props = await mount({
      "POST /api/me/notes": {
        json: conversation({ id: "c-notes", kind: "dm", purpose: "notes", memberIds: ["m-me"] }),
      },
    });
    const dms = within(section("Direct messages")).getAllByRole("button");
    expect(dms[0]).toHaveAccessibleName("Nelka Dev (you)");
    expect(dms[0]).toHaveAttribute("title", "Your direct message with yourself");
    await userEvent.click(dms[0]!);
    expect(props.openConversation).toHaveBeenCalledWith("c-notes");

    expect(
      within(section("Direct messages")).getAllByTitle("You're watching this conversation")[0],
    ).toHaveTextContent("Watching");
    expect(screen.getByRole("button", { name: "Huddles" })).toBeInTheDocument();
  });

  it("shows an agent in a direct message with the face it has among the agents", async () => {
    await mount();
    const agentFace = (name: RegExp, where: string) =>
      within(section(where))
        .getByRole("button", { name })
        .querySelector(".pm-nav-item__glyph .pm-avatar");
    expect(agentFace(/^Scout/, "Direct messages")).toHaveClass("pm-avatar--agent");
    expect(agentFace(/^Scout/, "Agents")).toHaveClass("pm-avatar--agent");
    expect(agentFace(/^Rina/, "Direct messages")).not.toHaveClass("pm-avatar--agent");
  });
});

describe("rooms and direct messages in the sidebar", () => {
  it("shows each room's tile in place of a lock or hash, dimmed when muted", async () => {
    await mount();
    const rooms = section("Rooms");
    const general = within(rooms).getByRole("button", { name: "general" });
    const tile = general.querySelector<HTMLElement>(".pm-room-tile")!;
    expect(tile.querySelector("svg")).toHaveAttribute("data-glyph", "rocket");
    expect(tile.style.background).toBe("rgb(148, 163, 184)");
    expect(ROOM_PALETTE.find((p) => p.name === "slate")!.color).toBe("#94A3B8");

    const secret = within(rooms).getByRole("button", { name: "secret" });
    expect(secret).toHaveAttribute("title", "secret · private");
    expect(secret).toHaveAttribute("data-muted", "1");
    expect(secret.querySelector(".pm-room-tile__lock")).not.toBeNull();
  });

  it("offers Create a room and Browse rooms from one small menu", async () => {
    await mount();
    const heard: string[] = [];
    const stops = ["pellmora:create-room", "pellmora:browse-rooms"].map((name) =>
      onBus(name, () => heard.push(name)),
    );
    const trigger = within(section("Rooms")).getByRole("button", {
      name: "Create or browse rooms",
    });
    await userEvent.click(trigger);
    const menu = screen.getByRole("menu", { name: "Create or browse rooms" });
    expect(menu.style.width).toBe("240px");
    const items = within(menu).getAllByRole("menuitem");
    expect(items.map((i) => i.textContent)).toEqual([
      "Create a roomPublic, or private to the people you add",
      "Browse roomsFind public rooms and join them",
    ]);
    expect(items[0]).toHaveFocus();
    await userEvent.keyboard("{ArrowDown}{Enter}");
    expect(heard).toEqual(["pellmora:browse-rooms"]);
    expect(screen.queryByRole("menu")).toBeNull();

    await userEvent.click(trigger);
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).toBeNull();
    expect(trigger).toHaveFocus();
    await userEvent.click(trigger);
    await userEvent.click(screen.getByRole("menuitem", { name: /Create a room/ }));
    expect(heard).toEqual(["pellmora:browse-rooms", "pellmora:create-room"]);
    stops.forEach((stop) => stop());
  });

  it.each([
    [["notes"], ["pellmora:new-message"]],
    [
      ["notes", "dm-archive"],
      ["pellmora:new-message", "pellmora:archived-conversations"],
    ],
  ])("starts a direct message, and with %j lists archived ones", async (features, events) => {
    await mount({}, features);
    const heard: string[] = [];
    const stops = ["pellmora:new-message", "pellmora:archived-conversations"].map((name) =>
      onBus(name, () => heard.push(name)),
    );
    const dms = section("Direct messages");
    await userEvent.click(within(dms).getByRole("button", { name: "New direct message" }));
    const archived = within(dms).queryByRole("button", { name: "Archived conversations" });
    if (archived) await userEvent.click(archived);
    expect(heard).toEqual(events);
    stops.forEach((stop) => stop());
  });

  it("reads presence from the one snapshot: the online count and a one-to-one dot", async () => {
    const { sockets } = await mount();
    const odeDm = () => within(section("Direct messages")).getByRole("button", { name: "Ode" });
    // Nothing is known before the connection is live.
    expect(odeDm().querySelector(".pm-status-dot")).toBeNull();
    await act(async () => sockets.last().connect());
    await act(async () => {});
    expect(screen.getByText("1 online")).toBeInTheDocument();
    expect(odeDm().querySelector(".pm-status-dot")).toHaveClass("pm-status-dot--waiting");
    // A group conversation has no dot.
    const watch = within(section("Direct messages"))
      .getAllByRole("button")
      .find((b) => b.querySelector(".pm-nav-item__watching"))!;
    expect(watch.querySelector(".pm-status-dot")).toBeNull();
  });
});

describe("what areas add to the sidebar", () => {
  it("marks rooms and one-to-one direct messages, fills a page's entry and the foot", async () => {
    await mount({}, ["notes", "inbox"], {
      roomMarker: ({ roomId }) => <span>marker {roomId}</span>,
      memberBadge: ({ memberId }) => <span>badge {memberId}</span>,
      entries: { huddles: () => ({ title: "2 live now", trailing: "1", dot: true }) },
      foot: ({ rail }) => <p>foot {rail ? "rail" : "full"}</p>,
    });
    const rooms = section("Rooms");
    expect(within(rooms).getByText("marker c-general")).toBeInTheDocument();
    expect(within(rooms).getByText("marker c-secret")).toBeInTheDocument();
    const dms = section("Direct messages");
    expect(within(dms).getByText("badge m-ode")).toBeInTheDocument();
    // The area's entry shows even without the server flag the old entry went by.
    const entry = screen.getByRole("button", { name: /Huddles/ });
    expect(entry).toHaveAttribute("title", "2 live now");
    expect(entry).toHaveTextContent("1");
    expect(screen.getByText("foot full")).toBeInTheDocument();
  });

  it("hides a page's entry its area says isn't shown", async () => {
    await mount({}, ["notes", "huddles", "inbox"], {
      entries: { huddles: () => ({ shown: false }) },
    });
    expect(screen.queryByRole("button", { name: /Huddles/ })).toBeNull();
  });
});
