import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { NOW, Providers, fakeLinksClient, fakeWorkspace } from "../../detail/testing";
import type { LinksOverview, PublicLink } from "../client";
import { PublicLinksSettings } from "./PublicLinksSettings";

const live = vi.hoisted(() => ({ workspace: {} as unknown, client: {} as unknown, info: vi.fn() }));
vi.mock("../../../lib/live", async (original) => ({
  ...(await original<typeof import("../../../lib/live")>()),
  useWorkspace: () => live.workspace,
}));
vi.mock("../client", async (original) => ({
  ...(await original<typeof import("../client")>()),
  useLinksClient: () => live.client,
}));
vi.mock("../../client", async (original) => ({
  ...(await original<typeof import("../../client")>()),
  useFilesClient: () => ({ info: live.info }),
}));

vi.setConfig({ testTimeout: 15_000 });

const link = (id: string, fields: Partial<PublicLink> = {}): PublicLink => ({
  id,
  kind: "file",
  name: `${id}.pdf`,
  fileId: `file-${id}`,
  status: "active",
  version: 1,
  views: 2,
  createdBy: "m-tom",
  expiresAt: new Date(2026, 5, 12, 12, 0).toISOString(),
  url: `https://team.example.com/p/${id}`,
  canManage: true,
  ...fields,
});

const overview = (fields: Partial<LinksOverview> = {}): LinksOverview => ({
  settings: { enabled: true, defaultDays: 7, canSign: true },
  links: [],
  events: [],
  ...fields,
});

async function setup(first: LinksOverview, role = "owner", publicLinks = true) {
  const ws = fakeWorkspace({ role, publicLinks });
  const client = fakeLinksClient();
  client.overview.mockResolvedValue(first);
  live.workspace = ws.value;
  live.client = client;
  render(
    <Providers>
      <PublicLinksSettings now={() => NOW} />
    </Providers>,
  );
  await act(async () => {});
  return { client, emit: ws.emit };
}

describe("Public links settings", () => {
  it.each([
    [true, "On in this workspace"],
    [false, "Off in this workspace"],
  ])("a member only reads whether they're on (%s)", async (on, text) => {
    const { client } = await setup(overview(), "member", on);
    expect(screen.getByText(text)).toBeInTheDocument();
    expect(client.overview).not.toHaveBeenCalled();
    expect(screen.queryByRole("switch")).toBeNull();
  });

  it("shows example rows while nothing works, and the owner's switch and default", async () => {
    await setup(overview({ settings: { enabled: true, defaultDays: 60, canSign: true } }));
    expect(screen.getByText("Working links (0)")).toBeInTheDocument();
    expect(
      screen.getByText("No working links. Nothing here can be seen from outside"),
    ).toBeInTheDocument();
    expect(screen.getByText("Q3 roadmap.pdf")).toBeInTheDocument();
    expect(
      screen.getByText("Shared by Rina Solberg · opened 3 times · ends tomorrow"),
    ).toBeInTheDocument();
    expect(screen.getByRole("switch", { name: "Allow public links" })).toBeChecked();
    expect(screen.getByRole("button", { name: "New links last" })).toHaveTextContent("60 days");
  });

  it("turns links off with its toast", async () => {
    const { client } = await setup(overview());
    client.saveSettings.mockResolvedValue(
      overview({ settings: { enabled: false, defaultDays: 7, canSign: true } }),
    );
    await act(async () =>
      fireEvent.click(screen.getByRole("switch", { name: "Allow public links" })),
    );
    expect(client.saveSettings).toHaveBeenCalledWith({ enabled: false, defaultDays: 7 });
    expect(screen.getByText("Public links are off: every link is paused")).toBeInTheDocument();
    expect(
      screen.getByText("Off. Nobody can make a public link, and links made before are paused."),
    ).toBeInTheDocument();
  });

  it("can't be turned on without the server's signing key", async () => {
    await setup(overview({ settings: { enabled: false, defaultDays: 7, canSign: false } }));
    expect(screen.getByRole("switch", { name: "Allow public links" })).toBeDisabled();
    expect(screen.getByText(/PELLMORA_SECRET_KEY/)).toBeInTheDocument();
  });

  it("splits working from past links, revokes all, and lists recent activity", async () => {
    const past = Array.from({ length: 25 }, (_, i) =>
      link(`old${i}`, { status: "expired", url: null }),
    );
    const { client } = await setup(
      overview({
        links: [
          link("a"),
          link("b", {
            status: "pending",
            createdBy: "m-scout",
            requestedByAgent: "m-scout",
            url: null,
          }),
          ...past,
        ],
        events: [
          {
            id: "e1",
            kind: "link_revoked",
            actorId: "m-me",
            fileName: "plan.pdf",
            at: NOW.toISOString(),
            reason: "done",
          },
          {
            id: "e2",
            kind: "file_purged",
            actorId: "m-tom",
            fileName: "keys.txt",
            at: NOW.toISOString(),
          },
          {
            id: "e3",
            kind: "version_added",
            actorId: "m-tom",
            fileName: "x",
            at: NOW.toISOString(),
          },
        ],
      }),
    );
    expect(screen.getByText("Working links (2)")).toBeInTheDocument();
    const pastGroup = screen.getByText("Expired and revoked").closest("section")!;
    expect(within(pastGroup).getAllByText(/\.pdf$/)).toHaveLength(20);
    const activity = screen.getByText("Recent file activity").closest("section")!;
    expect(
      within(activity)
        .getAllByRole("listitem")
        .map((li) => li.textContent),
    ).toEqual([
      "You revoked a public link to plan.pdf · 12:00 PM “done”",
      "Tomás purged keys.txt · 12:00 PM",
    ]);
    client.revokeAll.mockResolvedValue({ ...overview(), revoked: 2 });
    fireEvent.click(screen.getByRole("button", { name: "Revoke all" }));
    await act(async () =>
      fireEvent.click(screen.getByRole("button", { name: "Revoke all 2 for good" })),
    );
    expect(screen.getByText("Revoked 2 links")).toBeInTheDocument();
    expect(screen.getByText("Working links (0)")).toBeInTheDocument();
  });

  it("reviews a request after fetching its file, and reloads on links.changed", async () => {
    const request = link("req", {
      status: "pending",
      requestedByAgent: "m-scout",
      canDecide: true,
      url: null,
    });
    const { client, emit } = await setup(overview({ links: [request] }));
    live.info.mockResolvedValue({ id: "file-req", name: "req.pdf", roomId: "r-open", version: 1 });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Review" })));
    expect(live.info).toHaveBeenCalledWith("file-req");
    expect(screen.getByRole("dialog", { name: "Approve Scout's request" })).toBeInTheDocument();
    await emit({ type: "links.changed", fileId: null });
    expect(client.overview).toHaveBeenCalledTimes(2);
  });
});
