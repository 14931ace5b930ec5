// Test fixture: a live workspace over a fake server, with toasts and a clipboard the test sets,
// and a row element around what is being tested.
import { act, render } from "@testing-library/react";
import { useRef, type ReactNode } from "react";
import { createApi } from "../../lib/api/client";
import { installFakeFetch, type FakeFetch, type FakeRoutes } from "../../lib/api/testing";
import type { Me } from "../../lib/api/types";
import { WorkspaceProvider, useWorkspace, type Conversation, type Member } from "../../lib/live";
import { FakePage, conversation, fakeSockets, member } from "../../lib/live/testing";
import { ClipboardProvider, ToastProvider, type CopyText } from "../../ui";
import type { MessageRecord } from "../types";
import { HoverActions, type HoverActionsProps } from "./HoverActions";

export const SERVER = "https://team.example.com";
export const ME = member({ id: "m-me", handle: "nelka", displayName: "Nelka Dev" });
export const OTHER = member({ id: "m-other", handle: "tomas", displayName: "Tomás Ruiz" });
export const AGENT = member({
  id: "a-scout",
  kind: "agent",
  handle: "scout",
  displayName: "Scout",
});
export const ROOM = conversation({ id: "r-1", name: "general" });

export const ALL_FEATURES = [
  "message-actions",
  "message-delete",
  "message-edit",
  "notes",
  "knowledge",
  "inbox",
];

export interface WorkspaceOptions {
  features?: string[];
  messageDeleteMinutes?: number;
  conversations?: Conversation[];
  members?: Member[];
  routes?: FakeRoutes;
  copy?: CopyText;
}

export interface Mounted {
  fetch: FakeFetch;
  sockets: ReturnType<typeof fakeSockets>;
  /** The workspace value, as the component tree last saw it. */
  ws: () => ReturnType<typeof useWorkspace>;
}

let installed: FakeFetch | null = null;

/** Puts the real fetch back; call after each test. */
export function restoreFetch(): void {
  installed?.restore();
  installed = null;
}

export async function mountInWorkspace(ui: ReactNode, o: WorkspaceOptions = {}): Promise<Mounted> {
  const workspace = {
    id: "w-1",
    name: "Atlas",
    capabilities: {
      features: o.features ?? ALL_FEATURES,
      files: true,
      messageDeleteMinutes: o.messageDeleteMinutes ?? 15,
    },
  };
  const me: Me = {
    user: { id: "u-1", name: "Nelka Dev", email: "nelka@example.com" },
    workspace,
    workspaces: [],
    member: ME,
  };
  const fetch = installFakeFetch({
    "GET /api/workspace": { json: workspace },
    "GET /api/members": { json: o.members ?? [ME, OTHER, AGENT] },
    "GET /api/conversations": { json: o.conversations ?? [ROOM] },
    "GET /api/gateways": { json: [] },
    "GET /api/approvals": { json: [] },
    "GET /api/permissions": { json: [] },
    "GET /api/rooms/browse": { json: [] },
    ...o.routes,
  });
  installed = fetch;
  const sockets = fakeSockets();
  let seen: ReturnType<typeof useWorkspace> | null = null;
  function Spy() {
    seen = useWorkspace();
    return null;
  }
  render(
    <ToastProvider>
      <ClipboardProvider copy={o.copy ?? (() => true)}>
        <WorkspaceProvider
          api={createApi(SERVER, "tok", "w-1")}
          account={{ server: SERVER, token: "tok", userId: "u-1", name: "Nelka Dev", email: "" }}
          me={me}
          options={{ socket: sockets.factory, page: new FakePage() }}
        >
          <Spy />
          {ui}
        </WorkspaceProvider>
      </ClipboardProvider>
    </ToastProvider>,
  );
  await act(async () => {});
  return {
    fetch,
    sockets,
    ws: () => {
      if (!seen) throw new Error("The workspace isn't mounted.");
      return seen;
    },
  };
}

/** A row element around the hover actions, as the message row gives them. */
export function TestRow(
  props: Omit<HoverActionsProps, "rowRef" | "conversation" | "inRoom"> & {
    conversation?: Conversation;
    inRoom?: boolean;
  },
) {
  const ref = useRef<HTMLElement>(null);
  return (
    <article ref={ref} className="pm-msg" tabIndex={0} aria-label="Message">
      <HoverActions conversation={ROOM} inRoom {...props} rowRef={ref} />
    </article>
  );
}

let seq = 0;

/** A message by the viewer, five minutes old, unless the fields say otherwise. */
export function msg(fields: Partial<MessageRecord> = {}): MessageRecord {
  seq += 1;
  return {
    id: `msg-${seq}`,
    roomId: ROOM.id,
    parentId: null,
    kind: "message",
    authorMemberId: ME.id,
    body: "Ship it on Friday",
    createdAt: new Date(Date.now() - 5 * 60_000).toISOString(),
    ...fields,
  };
}
