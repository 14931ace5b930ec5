import { act, cleanup, render } from "@testing-library/react";
import { createApi } from "../lib/api/client";
import { installFakeFetch, type FakeFetch } from "../lib/api/testing";
import type { Me } from "../lib/api/types";
import { WorkspaceProvider } from "../lib/live";
import { FakePage, fakeSockets, member } from "../lib/live/testing";
import { customEmojiSnapshot, resetCustomEmojiForTests } from "./customStore";
import { CustomEmojiSync } from "./hooks";

const SERVER = "https://team.example.com";
const viewer = member({ id: "m-me", displayName: "Nelka Dev" });
const workspace = { id: "w-1", name: "Atlas", capabilities: { features: [], files: true } };
const me: Me = {
  user: { id: "u-1", name: "Nelka Dev", email: "nelka@example.com" },
  workspace,
  workspaces: [],
  member: viewer,
};

let fetch: FakeFetch;

afterEach(() => {
  cleanup();
  fetch.restore();
  resetCustomEmojiForTests();
});

describe("keeping custom emoji in sync with the workspace", () => {
  it("fetches the list when mounted and takes `emoji.updated` from the live channel", async () => {
    fetch = installFakeFetch({
      "GET /api/workspace": { json: workspace },
      "GET /api/members": { json: [viewer] },
      "GET /api/conversations": { json: [] },
      "GET /api/gateways": { json: [] },
      "GET /api/emoji": { json: [{ name: "shipit", url: "https://e.example/s.png" }] },
    });
    const sockets = fakeSockets();
    const api = createApi(SERVER, "tok", "w-1");
    render(
      <WorkspaceProvider
        api={api}
        account={{ server: SERVER, token: "tok", userId: "u-1", name: "Nelka Dev", email: "" }}
        me={me}
        options={{ socket: sockets.factory, page: new FakePage() }}
      >
        <CustomEmojiSync api={api} page={new FakePage()} />
      </WorkspaceProvider>,
    );
    await act(async () => {});
    expect(customEmojiSnapshot().map((e) => e.name)).toEqual(["shipit"]);
    expect(fetch.requests.filter((r) => r.url.endsWith("/api/emoji"))).toHaveLength(1);

    await act(async () => {
      sockets.last().connect();
      sockets.last().frame({
        type: "emoji.updated",
        emoji: [
          { name: "tada2", url: "https://e.example/t.png" },
          { name: "lgtm", url: "https://e.example/l.png" },
        ],
      });
    });
    expect(customEmojiSnapshot().map((e) => e.name)).toEqual(["lgtm", "tada2"]);
    expect(document.getElementById("pm-custom-emoji")?.textContent).toContain(
      'url("https://e.example/l.png")',
    );
  });
});
