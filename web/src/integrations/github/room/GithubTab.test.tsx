import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { launch, renderRoom, type MountedRoom } from "../../../rooms/testing";
import type { GithubSubscription } from "../client";
import { GithubTab } from "./GithubTab";

let mounted: MountedRoom | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted?.fetch.restore();
  mounted = null;
});

const GITHUB = "/api/rooms/r-1/github";
const atlas: GithubSubscription = {
  id: "ghs-1",
  repository: "fernhill/atlas",
  features: ["issues"],
  branches: null,
  labels: [],
  skipDrafts: false,
  onlyMembers: false,
  skipBots: false,
  workflowLogs: false,
};

async function open(role: string, repositories: unknown = { json: { repositories: [] } }) {
  mounted = await renderRoom(<GithubTab room={launch} onClose={vi.fn()} />, {
    role,
    routes: {
      [`GET ${GITHUB}`]: { json: { subscriptions: [atlas] } },
      "GET /api/workspace/github/repositories": repositories as { json: unknown },
      [`PUT ${GITHUB}/ghs-1`]: (req) => ({
        json: { subscription: { ...atlas, ...(req.body as object) } },
      }),
    },
  });
  return mounted;
}

const puts = (m: MountedRoom) => m.fetch.requests.filter((r) => r.method === "PUT");

describe("the GitHub tab", () => {
  it("refuses to turn off the last feature, and sends every change whole", async () => {
    const m = await open("member");
    const row = await screen.findByRole("listitem", { name: "fernhill/atlas" });
    fireEvent.click(within(row).getByRole("button", { name: "Issues" }));
    expect(
      await screen.findByText("Follow at least one thing here, or unfollow the repository."),
    ).toBeInTheDocument();
    expect(puts(m)).toEqual([]);

    fireEvent.click(within(row).getByRole("switch", { name: "Skip bots" }));
    await waitFor(() => expect(puts(m)).toHaveLength(1));
    expect(puts(m)[0]!.body).toEqual({
      features: ["issues"],
      branches: null,
      labels: [],
      skipDrafts: false,
      onlyMembers: false,
      skipBots: true,
      workflowLogs: false,
    });
    // Only owners choose whether failed logs show.
    expect(
      within(row).getByRole("switch", { name: "Show the end of a failed job's log" }),
    ).toBeDisabled();
  });

  it.each([
    ["a 409 shows the not-connected note", { status: 409, json: { error: "No." } }, true],
    ["an empty list offers the owner/repo field", { json: { repositories: [] } }, false],
  ])("%s", async (_, repositories, unconnected) => {
    await open("owner", repositories);
    await screen.findByRole("listitem", { name: "fernhill/atlas" });
    expect(!!screen.queryByText(/Following a repository needs GitHub connected/)).toBe(unconnected);
    expect(!!screen.queryByRole("button", { name: "Connect GitHub" })).toBe(unconnected);
    expect(!!screen.queryByPlaceholderText("owner/repo")).toBe(!unconnected);
  });

  it("says when every repository the app reaches is followed", async () => {
    await open("member", { json: { repositories: ["Fernhill/Atlas"] } });
    expect(await screen.findByRole("button", { name: "Repository" })).toHaveTextContent(
      "Following every repository the app can reach",
    );
    expect(screen.getByRole("button", { name: "Repository" })).toBeDisabled();
  });
});
