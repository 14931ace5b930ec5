import { act, fireEvent, render, screen, within } from "@testing-library/react";
import type { ReactNode } from "react";
import { createApi } from "../lib/api/client";
import { installFakeFetch, type FakeFetch, type FakeReply } from "../lib/api/testing";
import type { Me, Member } from "../lib/api/types";
import { WorkspaceProvider } from "../lib/live";
import { FakePage, fakeSockets, member, type FakeSockets } from "../lib/live/testing";
import { ToastProvider } from "../ui";
import { handlePhoto } from "../ui/avatar/photos";
import { BioSourceProvider, type BioSource } from "./card/bio";
import {
  CARD_REFRESH_MS,
  PresenceProvider,
  ProfileCard,
  ProfileCardLayer,
  StatusBadge,
} from "./layer";

// The card is a chunk of its own; fetched first, it draws in the render that opens it.
beforeAll(async () => {
  await ProfileCard.preload();
});

const SERVER = "https://team.example.com";
const inAnHour = () => new Date(Date.now() + 3_600_000).toISOString();

const me = member({
  id: "m-me",
  displayName: "Ada Quist",
  handle: "ada",
  timeZone: "Europe/Paris",
});
const nelka = member({
  id: "m-nelka",
  displayName: "Nelka Brandt",
  handle: "nelka",
  role: "owner",
  pronouns: "she/her",
  title: "Product designer",
  timeZone: "Asia/Kolkata",
  about: "Ask me about onboarding.",
  photoUrl: "https://team.example.com/photos/nelka.png",
  status: { emoji: "🗓️", text: "In a meeting", expiresAt: inAnHour() },
});
const rina = member({ id: "m-rina", displayName: "Rina Solberg", handle: "rina" });
const agent = (id: string, name: string, fields: Partial<Member["agent"]> = {}) =>
  member({
    id,
    kind: "agent",
    displayName: name,
    handle: id.slice(2),
    agent: { ownerMemberId: "m-nelka", ...fields },
  });
const agents = [
  agent("a-scout", "Scout", { purpose: "Finds prior art" }),
  agent("a-bolt", "Bolt"),
  agent("a-cora", "Cora"),
  agent("a-dex", "Dex"),
  agent("a-shared", "Shared", { ownership: "workspace" }),
  { ...agent("a-gone", "Gone"), removedAt: "2025-01-01T00:00:00Z" },
  agent("a-mine", "Mine", { ownerMemberId: "m-me" }),
];

let fetch: FakeFetch;
let sockets: FakeSockets;
afterEach(() => fetch.restore());

async function mount(
  extra: Record<string, FakeReply> = {},
  options: { features?: string[]; wrap?: (node: ReactNode) => ReactNode } = {},
) {
  const workspace = {
    id: "w-1",
    name: "Atlas",
    capabilities: { features: options.features ?? [] },
  };
  const record: Me = {
    user: { id: "u-1", name: "Ada Quist", email: "ada@example.com" },
    workspace,
    workspaces: [],
    member: me,
  };
  fetch = installFakeFetch({
    "GET /api/workspace": { json: workspace },
    "GET /api/members": { json: [me, nelka, rina, ...agents] },
    "GET /api/conversations": { json: [] },
    "GET /api/gateways": { json: [] },
    "GET /api/members/presence": {
      json: { onlineMemberIds: ["m-nelka"], awayMemberIds: ["m-rina"] },
    },
    ...extra,
  });
  sockets = fakeSockets();
  const wrap = options.wrap ?? ((node: ReactNode) => node);
  const page = (
    <div>
      <button className="pm-msg__name" data-profile-handle="nelka">
        Nelka Brandt
      </button>
      <StatusBadge memberId="m-nelka" />
      <button className="pm-msg__name" data-profile-handle="Rina">
        Rina Solberg
      </button>
      <button className="pm-msg__name" data-profile-handle="ada">
        Ada Quist
      </button>
      <button className="pm-msg__name" data-profile-handle="scout">
        Scout
      </button>
      <button className="pm-msg__name" data-profile-handle="mine">
        Mine
      </button>
    </div>
  );
  const view = render(
    <ToastProvider>
      <WorkspaceProvider
        api={createApi(SERVER, "tok", "w-1")}
        account={{ server: SERVER, token: "tok", userId: "u-1", name: "Ada Quist", email: "" }}
        me={record}
        options={{ socket: sockets.factory, page: new FakePage() }}
      >
        <PresenceProvider>{wrap(<ProfileCardLayer>{page}</ProfileCardLayer>)}</PresenceProvider>
      </WorkspaceProvider>
    </ToastProvider>,
  );
  await act(async () => {});
  await act(async () => sockets.last().connect());
  return view;
}

const openCard = async (name: string) => {
  fireEvent.click(screen.getByRole("button", { name }));
  await act(async () => {});
  return screen.getByRole("dialog", { name: /'s profile$/ });
};

describe("a person's card", () => {
  it("shows presence, handle and pronouns, owner badge, status, title, local time and about", async () => {
    await mount();
    const card = await openCard("Nelka Brandt");
    expect(card).toHaveAccessibleName("Nelka Brandt's profile");
    expect(card).toHaveFocus();
    expect(card).toHaveTextContent("Active");
    expect(card).toHaveTextContent("@nelka · she/her");
    expect(within(card).getByText("owner")).toBeInTheDocument();
    const status = card.querySelector(".pm-profile-card__status")!;
    expect(status).toHaveTextContent(/^🗓️In a meetingUntil /);
    expect(card).toHaveTextContent("Product designer");
    expect(card.querySelector(".pm-profile-card__time")).toHaveTextContent(
      /^\d{1,2}:\d\d [AP]M local · 10\.5 hours ahead of you$/,
    );
    expect(card).toHaveTextContent("Ask me about onboarding.");
    expect(card).not.toHaveTextContent("hasn't filled in a profile yet");
  });

  it("lists their own agents, three and then all of them", async () => {
    await mount();
    const card = await openCard("Nelka Brandt");
    const list = within(card).getByRole("region", { name: "Their agents" });
    expect(list).toHaveTextContent("Their agents · 4");
    expect(
      within(list)
        .getAllByRole("listitem")
        .map((li) => li.textContent),
    ).toEqual(["Bolt", "Cora", "Dex"]);
    fireEvent.click(within(list).getByRole("button", { name: "+1 more" }));
    expect(within(list).getAllByRole("listitem")).toHaveLength(4);
    expect(within(list).queryByRole("button", { name: /more/ })).toBeNull();

    const opened = vi.fn();
    window.addEventListener("pellmora:open-settings", (e) => opened((e as CustomEvent).detail));
    fireEvent.click(within(list).getByRole("button", { name: /Scout/ }));
    expect(opened).toHaveBeenCalledWith({ tab: "agents", agentId: "a-scout" });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("says someone hasn't filled in a profile, with their away presence", async () => {
    await mount();
    const card = await openCard("Rina Solberg");
    expect(card).toHaveTextContent("Away");
    expect(card).toHaveTextContent("Rina hasn't filled in a profile yet.");
    expect(within(card).queryByRole("region", { name: "Their agents" })).toBeNull();
  });

  it("starts a direct message and opens it", async () => {
    await mount({
      "POST /api/dms": { json: { id: "c-dm", kind: "dm", memberIds: ["m-me", "m-nelka"] } },
    });
    const opened = vi.fn();
    window.addEventListener("pellmora:open-conversation", (e) => opened((e as CustomEvent).detail));
    const card = await openCard("Nelka Brandt");
    fireEvent.click(within(card).getByRole("button", { name: "Message" }));
    await act(async () => {});
    expect(fetch.requests.find((r) => r.method === "POST")?.body).toEqual({
      memberIds: ["m-nelka"],
    });
    expect(opened).toHaveBeenCalledWith({ id: "c-dm" });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("shows the server's refusal when the message can't be started", async () => {
    await mount({ "POST /api/dms": { status: 403, json: { error: "Nelka can't be messaged." } } });
    const card = await openCard("Nelka Brandt");
    fireEvent.click(within(card).getByRole("button", { name: "Message" }));
    await act(async () => {});
    expect(screen.getByRole("alert")).toHaveTextContent("Nelka can't be messaged.");
  });

  it("offers the user's own card the profile page instead", async () => {
    await mount();
    const opened = vi.fn();
    window.addEventListener("pellmora:open-settings", (e) => opened((e as CustomEvent).detail));
    const card = await openCard("Ada Quist");
    expect(within(card).queryByRole("button", { name: "Message" })).toBeNull();
    expect(card).not.toHaveTextContent("hasn't filled in");
    fireEvent.click(within(card).getByRole("button", { name: "Edit your profile" }));
    expect(opened).toHaveBeenCalledWith({ tab: "profile" });
  });

  it("shows no presence line while presence can't be read", async () => {
    await mount({ "GET /api/members/presence": { status: 500, json: { error: "Down" } } });
    const card = await openCard("Nelka Brandt");
    expect(card.querySelector(".pm-profile-card__presence")).toBeNull();
  });
});

describe("an agent's card", () => {
  it("shows its purpose, the agent badge, its computer's presence and its owner with their time", async () => {
    await mount();
    const card = await openCard("Scout");
    expect(card).toHaveTextContent("@scout");
    expect(within(card).getByText("agent")).toBeInTheDocument();
    expect(card).toHaveTextContent("Offline");
    expect(card).toHaveTextContent("Finds prior art");
    expect(card).toHaveTextContent("Owned by Nelka Brandt");
    expect(card).toHaveTextContent(/local · 10\.5 hours ahead of you/);
    expect(within(card).queryByRole("button", { name: "Message" })).toBeNull();
  });

  it("says when no purpose is written down, and Yours for the user's own", async () => {
    await mount();
    const card = await openCard("Mine");
    expect(card).toHaveTextContent("No purpose written down yet.");
    expect(card).toHaveTextContent("Yours");
  });
});

describe("the bio line", () => {
  const source = (bio: Awaited<ReturnType<BioSource["read"]>>): BioSource => ({
    read: vi.fn(() => Promise.resolve(bio)),
    open: vi.fn(),
  });
  const withBio = (s: BioSource) => (node: ReactNode) => (
    <BioSourceProvider value={s}>{node}</BioSourceProvider>
  );

  it("shows what they look after and work on, and opens their bio", async () => {
    const bio = source({
      responsibilities: "- Onboarding\n  * Billing emails  \n+ Pricing",
      goals: "The new sign-up flow",
    });
    await mount({}, { features: ["knowledge"], wrap: withBio(bio) });
    const card = await openCard("Nelka Brandt");
    const line = within(card).getByRole("button", { name: /Looks after/ });
    expect(line).toHaveAttribute("title", "Open their bio");
    expect(line).toHaveTextContent(
      "Looks after Onboarding · Billing emails · PricingWorking on The new sign-up flow",
    );
    fireEvent.click(line);
    expect(bio.open).toHaveBeenCalledWith("m-nelka");
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("invites the user to write their own, and shows nothing for someone else without one", async () => {
    const bio = source(null);
    await mount({}, { features: ["knowledge"], wrap: withBio(bio) });
    let card = await openCard("Ada Quist");
    expect(
      within(card).getByRole("button", {
        name: "Write your bio: what you look after, what you're working on",
      }),
    ).toBeInTheDocument();
    fireEvent.keyDown(window, { key: "Escape" });
    card = await openCard("Rina Solberg");
    expect(card.querySelector(".pm-profile-card__bio")).toBeNull();
  });

  it("isn't there without the knowledge feature", async () => {
    const bio = source({ responsibilities: "Billing" });
    await mount({}, { wrap: withBio(bio) });
    const card = await openCard("Nelka Brandt");
    expect(card.querySelector(".pm-profile-card__bio")).toBeNull();
    expect(bio.read).not.toHaveBeenCalled();
  });
});

describe("the handle maps", () => {
  it("registers people's photos and drops them when the layer goes", async () => {
    const view = await mount();
    expect(handlePhoto("nelka")).toBe("https://team.example.com/photos/nelka.png");
    expect(handlePhoto("rina")).toBeUndefined();
    view.unmount();
    expect(handlePhoto("nelka")).toBeUndefined();
  });

  it("shows a person's active status beside their name", async () => {
    await mount();
    const badge = screen.getByRole("img", { name: /^In a meeting · until / });
    expect(badge).toHaveTextContent("🗓️");
  });
});

describe("the card's refresh", () => {
  afterEach(() => vi.useRealTimers());

  it("reads the local time again every 30 s", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "Date"] });
    vi.setSystemTime(new Date("2025-01-15T14:00:45Z"));
    await mount();
    const card = await openCard("Rina Solberg");
    expect(card).toHaveTextContent("Rina hasn't filled in a profile yet.");
    const nelkaCard = await openCard("Nelka Brandt");
    const time = nelkaCard.querySelector(".pm-profile-card__time")!;
    expect(time).toHaveTextContent(/^7:30 PM local/);
    await act(async () => void vi.advanceTimersByTime(CARD_REFRESH_MS));
    expect(time).toHaveTextContent(/^7:31 PM local/);
  });
});
