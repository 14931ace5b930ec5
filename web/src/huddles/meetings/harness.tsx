// A workspace with huddles and meetings for component tests: the server's answers come from a
// table of routes, the realtime channel from a fake socket.
import { act, render } from "@testing-library/react";
import type { ReactNode } from "react";
import { vi } from "vitest";
import { createApi } from "../../lib/api/client";
import { setFetch } from "../../lib/api/http";
import type { Me, Member } from "../../lib/api/types";
import {
  WorkspaceProvider,
  useLiveWorkspace,
  type Conversation,
  type NotificationItem,
} from "../../lib/live";
import { FakePage, fakeSockets } from "../../lib/live/testing";
import { ClipboardProvider, ToastProvider } from "../../ui";
import type { HuddleMedia } from "../media/HuddleMedia";
import { HuddleProvider } from "../provider";
import { FakeMedia, ME } from "../provider/testing";
import { joinMeeting } from "./client";
import { MeetingsProvider } from "./MeetingsProvider";

const SERVER = "https://team.example.com";

export interface Sent {
  method: string;
  path: string;
  body: unknown;
}

export interface HarnessOptions {
  members: Member[];
  conversations: Conversation[];
  /** "METHOD /path" → answer body; a function answers from the request body. */
  routes?: Record<string, unknown>;
  features?: string[];
  capabilities?: Record<string, unknown>;
  role?: string;
  webrtc?: boolean;
  now?: () => Date;
  playRing?: () => void;
}

export function mountHuddles(ui: ReactNode, options: HarnessOptions) {
  const sent: Sent[] = [];
  const workspace = {
    id: "w-1",
    name: "Atlas",
    capabilities: {
      features: options.features ?? ["scheduled-huddles"],
      huddles: true,
      ...options.capabilities,
    },
  };
  const found = options.members.find((m) => m.id === ME)!;
  const viewer = { ...found, role: options.role ?? found.role };
  const members = options.members.map((m) => (m.id === ME ? viewer : m));
  const routes: Record<string, unknown> = {
    "GET /api/workspace": workspace,
    "GET /api/members": members,
    "GET /api/conversations": options.conversations,
    "GET /api/gateways": [],
    "GET /api/huddles": { live: [], ringing: [] },
    "GET /api/meetings": [],
    "GET /api/huddles/history": { huddles: [], nextBefore: null },
    ...options.routes,
  };
  setFetch(async (url, init = {}) => {
    const method = init.method ?? "GET";
    const path = new URL(url).pathname;
    const body = typeof init.body === "string" ? JSON.parse(init.body) : undefined;
    sent.push({ method, path, body });
    let answer = routes[`${method} ${path}`];
    if (typeof answer === "function") answer = (answer as (b: unknown) => unknown)(body);
    if (answer instanceof Response) return answer;
    if (answer === undefined)
      return new Response(JSON.stringify({ error: "Not found." }), { status: 404 });
    return new Response(JSON.stringify(answer), { status: 200 });
  });
  const me: Me = {
    user: { id: "u-1", name: viewer.displayName, email: "me@example.com" },
    workspace,
    workspaces: [],
    member: viewer,
  };
  const sockets = fakeSockets();
  const copied: string[] = [];
  const deliver = vi.fn<(item: NotificationItem) => void>();
  const view = render(
    <ToastProvider>
      <ClipboardProvider
        copy={(text) => {
          copied.push(text);
          return true;
        }}
      >
        <WorkspaceProvider
          api={createApi(SERVER, "tok", "w-1")}
          account={{ server: SERVER, token: "tok", userId: "u-1", name: "", email: "" }}
          me={me}
          notifier={{ deliver, setQuietUntil: () => {} }}
          options={{ socket: sockets.factory, page: new FakePage() }}
        >
          <Providers webrtc={options.webrtc ?? true} now={options.now} playRing={options.playRing}>
            {ui}
          </Providers>
        </WorkspaceProvider>
      </ClipboardProvider>
    </ToastProvider>,
  );
  const online = async () => {
    await act(async () => sockets.last().connect());
    await act(async () => {});
  };
  const push = async (frame: Record<string, unknown>) => {
    await act(async () => sockets.last().frame(frame));
  };
  const requests = (method: string, path: string) =>
    sent.filter((s) => s.method === method && s.path === path);
  /** The notifications delivered, as [title, body, target]. */
  const notified = () => deliver.mock.calls.map(([item]) => [item.title, item.body, item.target]);
  return { ...view, sent, routes, online, push, requests, copied, notified };
}

export const done = () => setFetch(null);

/** The providers as the app root nests them, with the meeting join handed to the huddles. */
function Providers(props: {
  webrtc: boolean;
  now?: () => Date;
  playRing?: () => void;
  children: ReactNode;
}) {
  const live = useLiveWorkspace();
  return (
    <HuddleProvider
      onOpen={() => {}}
      webrtc={() => props.webrtc}
      createMedia={() => new FakeMedia() as unknown as HuddleMedia}
      joinMeeting={(id) => joinMeeting(live.api, id)}
    >
      <MeetingsProvider now={props.now} playRing={props.playRing}>
        {props.children}
      </MeetingsProvider>
    </HuddleProvider>
  );
}
