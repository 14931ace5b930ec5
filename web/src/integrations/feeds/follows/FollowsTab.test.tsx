import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { launch, renderRoom, type MountedRoom } from "../../../rooms/testing";
import { FollowsTab } from "./FollowsTab";

let mounted: MountedRoom | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted?.fetch.restore();
  mounted = null;
});

const FEEDS = "/api/rooms/r-1/feeds";
const eng = { id: "fds-1", service: "linear", scope: "eng", features: ["issues", "comments"] };

async function open(
  subscriptions: unknown[],
  routes: Parameters<typeof renderRoom>[1] = {},
  ready = true,
) {
  mounted = await renderRoom(<FollowsTab room={launch} service="linear" onClose={vi.fn()} />, {
    ...routes,
    routes: {
      [`GET ${FEEDS}`]: { json: { subscriptions } },
      "GET /api/workspace/feeds": { json: { sources: [{ service: "linear", ready }] } },
      ...routes.routes,
    },
  });
  return mounted;
}

const posted = (m: MountedRoom, path: string) =>
  m.fetch.requests.filter((r) => r.method === "POST" && new URL(r.url).pathname === path);

describe("the Follows tab", () => {
  it("refuses to turn off the only feature with a toast, and sends nothing", async () => {
    const m = await open([{ ...eng, features: ["issues"] }]);
    const row = (await screen.findByText("ENG")).closest("li")!;
    fireEvent.click(within(row).getByRole("button", { name: "Issues" }));
    expect(
      await screen.findByText("Follow at least one thing here, or unfollow the team."),
    ).toBeInTheDocument();
    expect(posted(m, `${FEEDS}/unsubscribe`)).toEqual([]);
    expect(within(row).getByRole("button", { name: "Issues" })).toHaveAttribute(
      "aria-pressed",
      "true",
    );
  });

  it("turns features off and on, and drops the row when an answer says it was removed", async () => {
    const m = await open([eng], {
      routes: {
        [`POST ${FEEDS}/unsubscribe`]: {
          json: { service: "linear", scope: "eng", features: ["comments"], removed: false },
        },
        [`POST ${FEEDS}`]: {
          json: { subscription: { ...eng, features: ["comments", "projects"] } },
        },
      },
    });
    const row = (await screen.findByText("ENG")).closest("li")!;
    const chip = (name: string) => within(row).getByRole("button", { name });
    fireEvent.click(chip("Issues"));
    await waitFor(() => expect(chip("Issues")).toHaveAttribute("aria-pressed", "false"));
    fireEvent.click(chip("Project updates"));
    await waitFor(() => expect(chip("Project updates")).toHaveAttribute("aria-pressed", "true"));
    expect(m.fetch.requests.filter((r) => r.method === "POST").map((r) => r.body)).toEqual([
      { service: "linear", scope: "eng", features: ["issues"] },
      { service: "linear", scope: "eng", features: ["projects"] },
    ]);
    // The server stopped it anyway (someone else dropped the rest): the row goes.
    m.fetch.routes[`POST ${FEEDS}/unsubscribe`] = {
      json: { service: "linear", scope: "eng", features: [], removed: true },
    };
    fireEvent.click(chip("Comments"));
    expect(await screen.findByText("This room doesn't follow any Linear team yet.")).toBeVisible();
    expect(screen.getByRole("tab", { name: "Linear 0" })).toBeInTheDocument();
  });

  it("sends the owner to set a service up when it isn't connected", async () => {
    await open([], { role: "owner" }, false);
    expect(
      await screen.findByText(
        "Following a team needs Linear set up for the workspace. A workspace owner does that in Settings › Workspace › Connections.",
      ),
    ).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Set up Linear" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Follow" })).toBeNull();
  });
});
