import { render, waitFor } from "@testing-library/react";
import { createApi } from "../lib/api/client";
import { installFakeFetch, type FakeFetch } from "../lib/api/testing";
import type { Me } from "../lib/api/types";
import { WorkspaceProvider } from "../lib/live";
import { FakePage, conversation, fakeSockets, member } from "../lib/live/testing";
import type { IdleFetcher, Load } from "../app/idle";
import { IdlePreload } from "./WorkspaceRoot";

const SERVER = "https://team.example.com";
const viewer = member({ id: "m-me", handle: "nelka", displayName: "Nelka Dev" });
const me: Me = {
  user: { id: "u-1", name: "Nelka Dev", email: "n@x" },
  workspace: { id: "w-1", name: "Atlas" },
  workspaces: [],
  member: viewer,
};

let fetch: FakeFetch;

beforeEach(() => {
  fetch = installFakeFetch({
    "GET /api/workspace": { json: { id: "w-1", name: "Atlas" } },
    "GET /api/members": { json: [viewer] },
    "GET /api/conversations": { json: [conversation({ id: "r-1", name: "general" })] },
    "GET /api/gateways": { json: [] },
    "GET /api/approvals": { json: [] },
    "GET /api/permissions": { json: [] },
    "GET /api/rooms/browse": { json: [] },
  });
});
afterEach(() => fetch.restore());

describe("IdlePreload", () => {
  it("starts fetching once the workspace has loaded, and stops when it closes", async () => {
    const sockets = fakeSockets();
    const stop = vi.fn();
    const fetcher: IdleFetcher = { run: vi.fn(() => stop) };
    const loads: Load[] = [async () => {}];
    const { unmount } = render(
      <WorkspaceProvider
        api={createApi(SERVER, "tok", "w-1")}
        account={{ server: SERVER, token: "tok", userId: "u-1", name: "Nelka", email: "n@x" }}
        me={me}
        options={{ socket: sockets.factory, page: new FakePage() }}
      >
        <IdlePreload loads={loads} fetcher={fetcher} />
      </WorkspaceProvider>,
    );
    // The first paint comes first: nothing is fetched while the workspace loads.
    expect(fetcher.run).not.toHaveBeenCalled();
    await waitFor(() => expect(fetcher.run).toHaveBeenCalledWith(loads));
    expect(fetcher.run).toHaveBeenCalledOnce();
    unmount();
    expect(stop).toHaveBeenCalledOnce();
  });
});
