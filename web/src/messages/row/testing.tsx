// Test helpers: a live workspace on a fake server and socket, with message slots and toasts,
// showing its children once the workspace has loaded.
import { act, render } from "@testing-library/react";
import type { ReactNode } from "react";
import { createApi } from "../../lib/api/client";
import { installFakeFetch, type FakeFetch, type FakeRoutes } from "../../lib/api/testing";
import type { Me } from "../../lib/api/types";
import {
  WorkspaceProvider,
  useLive,
  type Conversation,
  type LiveEvent,
  type Member,
} from "../../lib/live";
import { FakePage, conversation, fakeSockets, member } from "../../lib/live/testing";
import { ToastProvider } from "../../ui";
import { MessageSlotsProvider, type MessageSlots } from "../slots";

export const SERVER = "https://team.example.com";

export const viewer = member({ id: "m-me", handle: "nelka", displayName: "Nelka Dev" });

export interface WorkspaceFixture {
  members?: Member[];
  conversations?: Conversation[];
  features?: string[];
  messageDeleteMinutes?: number;
  /** More workspace capabilities ("huddles", …). */
  capabilities?: Record<string, unknown>;
  routes?: FakeRoutes;
  slots?: MessageSlots;
}

function Loaded({ children }: { children: ReactNode }) {
  const ready = useLive((s) => s.ready);
  return ready ? <>{children}</> : null;
}

export interface MountedWorkspace {
  fetch: FakeFetch;
  /** A realtime event from the server. */
  push(event: LiveEvent): void;
  rerender(ui: ReactNode, slots?: MessageSlots): void;
  unmount(): void;
}

/** Renders `ui` inside a loaded workspace; restore the fetch with `fetch.restore()`. */
export function renderInWorkspace(ui: ReactNode, fixture: WorkspaceFixture = {}): MountedWorkspace {
  const workspace = {
    id: "w-1",
    name: "Atlas",
    capabilities: {
      features: fixture.features ?? [],
      messageDeleteMinutes: fixture.messageDeleteMinutes ?? 0,
      ...fixture.capabilities,
    },
  };
  const me: Me = {
    user: { id: "u-1", name: "Nelka Dev", email: "nelka@example.com" },
    workspace,
    workspaces: [],
    member: viewer,
  };
  const fetch = installFakeFetch({
    "GET /api/workspace": { json: workspace },
    "GET /api/members": { json: fixture.members ?? [viewer] },
    "GET /api/conversations": {
      json: fixture.conversations ?? [conversation({ id: "r-1", name: "general" })],
    },
    "GET /api/gateways": { json: [] },
    "GET /api/approvals": { json: [] },
    "GET /api/permissions": { json: [] },
    "GET /api/rooms/browse": { json: [] },
    ...fixture.routes,
  });
  const sockets = fakeSockets();
  const api = createApi(SERVER, "tok", "w-1");
  const account = { server: SERVER, token: "tok", userId: "u-1", name: "Nelka", email: "n@x" };
  const page = new FakePage();
  const tree = (child: ReactNode, slots: MessageSlots) => (
    <ToastProvider>
      <WorkspaceProvider
        api={api}
        account={account}
        me={me}
        options={{ socket: sockets.factory, page }}
      >
        <MessageSlotsProvider value={slots}>
          <Loaded>{child}</Loaded>
        </MessageSlotsProvider>
      </WorkspaceProvider>
    </ToastProvider>
  );
  let slots = fixture.slots ?? {};
  const view = render(tree(ui, slots));
  act(() => sockets.last().connect());
  return {
    fetch,
    push: (event) => act(() => sockets.last().frame(event)),
    rerender: (next, nextSlots) => {
      if (nextSlots) slots = nextSlots;
      view.rerender(tree(next, slots));
    },
    unmount: () => view.unmount(),
  };
}
