// A live workspace for component tests of Settings, on a fake server and socket.
import { act } from "@testing-library/react";
import type { ReactNode } from "react";
import { createApi } from "../lib/api/client";
import { installFakeFetch, type FakeFetch } from "../lib/api/testing";
import type { Me, Member } from "../lib/api/types";
import { WorkspaceProvider } from "../lib/live";
import { FakePage, fakeSockets, member } from "../lib/live/testing";
import { ToastProvider } from "../ui";

export const SERVER = "https://team.example.com";

export interface Harness {
  fetch: FakeFetch;
  Wrapper: (props: { children: ReactNode }) => ReactNode;
  connect(): void;
}

export function settingsHarness(
  options: {
    features?: string[];
    role?: string;
    members?: Member[];
    gateways?: unknown[];
  } = {},
): Harness {
  const viewer = member({
    id: "m-me",
    handle: "nelka",
    displayName: "Nelka Dev",
    role: options.role ?? "owner",
  });
  const workspace = {
    id: "w-1",
    name: "Atlas",
    capabilities: { features: options.features ?? [], files: true, mail: false },
  };
  const me: Me = {
    user: { id: "u-1", name: "Nelka Dev", email: "nelka@example.com" },
    workspace,
    workspaces: [],
    member: viewer,
  };
  const sockets = fakeSockets();
  const fetch = installFakeFetch({
    "GET /api/workspace": { json: workspace },
    "GET /api/members": { json: [viewer, ...(options.members ?? [])] },
    "GET /api/conversations": { json: [] },
    "GET /api/gateways": { json: options.gateways ?? [] },
    "GET /api/approvals": { json: [] },
    "GET /api/permissions": { json: [] },
    "GET /api/rooms/browse": { json: [] },
  });
  const api = createApi(SERVER, "tok", "w-1");
  const account = {
    server: SERVER,
    token: "tok",
    userId: "u-1",
    name: "Nelka Dev",
    email: "nelka@example.com",
  };
  const page = new FakePage();
  function Wrapper({ children }: { children: ReactNode }) {
    return (
      <ToastProvider>
        <WorkspaceProvider
          api={api}
          account={account}
          me={me}
          options={{ socket: sockets.factory, page }}
        >
          {children}
        </WorkspaceProvider>
      </ToastProvider>
    );
  }
  return { fetch, Wrapper, connect: () => act(() => sockets.last().connect()) };
}
