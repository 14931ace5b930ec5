// Test harness: a live workspace over a fake server, with toasts and a fake clipboard.
import { act, render } from "@testing-library/react";
import type { ReactElement } from "react";
import { createApi } from "../../lib/api/client";
import { installFakeFetch, type FakeFetch, type FakeRoutes } from "../../lib/api/testing";
import type { Me } from "../../lib/api/types";
import { WorkspaceProvider, type Member } from "../../lib/live";
import { FakePage, fakeSockets, member } from "../../lib/live/testing";
import { ClipboardProvider, ToastProvider } from "../../ui";

const SERVER = "https://team.example.com";

export const viewer = member({ id: "m-me", displayName: "Nelka Dev" });
export const owner = member({ id: "m-owner", displayName: "Orla Owner", role: "owner" });
export const other = member({ id: "m-other", displayName: "Tomas Reed" });

export interface BlocksHarness {
  fetch: FakeFetch;
  copied: string[];
  /** Bodies sent to a path ending with `suffix`. */
  sent(suffix: string): unknown[];
}

export async function renderInWorkspace(
  ui: ReactElement,
  options: { me?: Member; members?: Member[]; routes?: FakeRoutes } = {},
): Promise<BlocksHarness & { rerender(ui: ReactElement): void }> {
  const me = options.me ?? viewer;
  const members = options.members ?? [me, owner, other];
  const workspace = { id: "w-1", name: "Atlas", capabilities: { features: [], files: true } };
  const fetch = installFakeFetch({
    "GET /api/workspace": { json: workspace },
    "GET /api/members": { json: members },
    "GET /api/conversations": {
      json: [{ id: "r-1", kind: "room", name: "general", memberIds: members.map((m) => m.id) }],
    },
    "GET /api/gateways": { json: [] },
    ...options.routes,
  });
  const copied: string[] = [];
  const api = createApi(SERVER, "tok", "w-1");
  const account = { server: SERVER, token: "tok", userId: "u-1", name: me.displayName, email: "" };
  const meRecord: Me = {
    user: { id: "u-1", name: me.displayName, email: "n@example.com" },
    workspace,
    workspaces: [],
    member: me,
  };
  const wrap = (child: ReactElement) => (
    <WorkspaceProvider
      api={api}
      account={account}
      me={meRecord}
      options={{ socket: fakeSockets().factory, page: new FakePage() }}
    >
      <ClipboardProvider
        copy={(text) => {
          copied.push(text);
          return true;
        }}
      >
        <ToastProvider>{child}</ToastProvider>
      </ClipboardProvider>
    </WorkspaceProvider>
  );
  const view = render(wrap(ui));
  await act(async () => {});
  return {
    fetch,
    copied,
    sent: (suffix) =>
      fetch.requests
        .filter((r) => r.method === "POST" && r.url.endsWith(suffix))
        .map((r) => r.body),
    rerender: (next) => view.rerender(wrap(next)),
  };
}
