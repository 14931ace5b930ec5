// Renders window views under the real huddles provider, with a scripted server, fake media
// and fake agent bridges.
import { act, render } from "@testing-library/react";
import type { ReactNode } from "react";
import { VoiceCallProvider, type VoiceStatus } from "../../agents/voice/VoiceCallProvider";
import { createApi } from "../../lib/api/client";
import { setFetch } from "../../lib/api/http";
import type { Me, Member } from "../../lib/api/types";
import { WorkspaceProvider, useLiveWorkspace } from "../../lib/live";
import type { LiveWorkspace } from "../../lib/live/workspace";
import type { Conversation } from "../../lib/live/types";
import { FakePage, conversation, fakeSockets, member } from "../../lib/live/testing";
import { ToastProvider } from "../../ui/Toast";
import { MeetingsProvider } from "../meetings/MeetingsProvider";
import { HuddleExtensionsProvider, type HuddleExtensions } from "../extensions";
import type { HuddleMedia } from "../media/HuddleMedia";
import { HuddleProvider, useHuddles, type HuddlesValue } from "../provider";
import { FakeBridge, FakeMedia, ME, huddle, joinAnswer } from "../provider/testing";
import type { Huddle } from "../types";

export { FakeBridge, FakeMedia, ME, huddle, joinAnswer };

const SERVER = "https://team.example.com";

export interface Sent {
  method: string;
  path: string;
  body: unknown;
}

export interface MountOptions {
  members?: Member[];
  conversations?: Conversation[];
  /** The huddle the user joins, "h-1" in "r-general". */
  huddle?: Partial<Huddle>;
  features?: string[];
  voice?: boolean;
  role?: string;
  voiceStatus?: VoiceStatus;
  extensions?: HuddleExtensions;
  /** Mounts the meetings layer under the huddles one, as the app does. */
  meetings?: boolean;
  /** More answers by "METHOD /path"; a function answers with what it returns or throws. */
  routes?: Record<string, unknown>;
}

export interface Mounted {
  huddles(): HuddlesValue;
  live(): LiveWorkspace;
  medias: FakeMedia[];
  sent: Sent[];
  /** Comes online and joins the huddle; the window opens. */
  join(): Promise<void>;
  rerender(ui: ReactNode): void;
}

export function mountHuddles(ui: ReactNode, options: MountOptions = {}): Mounted {
  const viewer = member({ id: ME, displayName: "Nelka Dev", role: options.role ?? "member" });
  const members = options.members ?? [member({ id: "m-ana", displayName: "Ana Lima" })];
  const room = conversation({ id: "r-general", name: "general", memberIds: [ME, "m-ana"] });
  const conversations = options.conversations ?? [room];
  const workspace = {
    id: "w-1",
    name: "Atlas",
    capabilities: {
      features: options.features ?? [],
      huddles: true,
      ...(options.voice ? { voice: true } : {}),
    },
  };
  const me: Me = {
    user: { id: "u-1", name: "Nelka Dev", email: "nelka@example.com" },
    workspace,
    workspaces: [],
    member: viewer,
  };
  const joined = huddle({
    participants: [{ memberId: ME }, { memberId: "m-ana" }],
    ...options.huddle,
  });
  const routes: Record<string, unknown> = {
    "GET /api/workspace": workspace,
    "GET /api/members": [viewer, ...members],
    "GET /api/conversations": conversations,
    "GET /api/gateways": [],
    "GET /api/huddles": { live: [joined], ringing: [] },
    [`POST /api/huddles/${joined.id}/join`]: joinAnswer(joined),
    ...options.routes,
  };
  const sent: Sent[] = [];
  setFetch(async (url, init = {}) => {
    const method = init.method ?? "GET";
    const path = new URL(url).pathname;
    const body = typeof init.body === "string" ? JSON.parse(init.body) : undefined;
    sent.push({ method, path, body });
    let answer = routes[`${method} ${path}`];
    if (typeof answer === "function") {
      try {
        answer = (answer as (body: unknown) => unknown)(body);
      } catch (error) {
        return new Response(JSON.stringify({ error: (error as Error).message }), { status: 400 });
      }
    }
    if (answer === undefined) {
      return new Response(JSON.stringify({ error: "Not found." }), { status: 404 });
    }
    return new Response(JSON.stringify(answer), { status: 200 });
  });

  const sockets = fakeSockets();
  const medias: FakeMedia[] = [];
  const seen: { value: HuddlesValue | null; live: LiveWorkspace | null } = {
    value: null,
    live: null,
  };
  function Probe() {
    seen.value = useHuddles();
    seen.live = useLiveWorkspace();
    return null;
  }
  const voiceStatus = options.voiceStatus;
  const loadStatus = voiceStatus ? async () => voiceStatus : undefined;
  const tree = (children: ReactNode) => (
    <ToastProvider>
      <WorkspaceProvider
        api={createApi(SERVER, "tok-secret", "w-1")}
        account={{ server: SERVER, token: "tok-secret", userId: "u-1", name: "Nelka", email: "" }}
        me={me}
        notifier={{ deliver: () => {}, setQuietUntil: () => {} }}
        options={{ socket: sockets.factory, page: new FakePage() }}
      >
        <VoiceCallProvider loadStatus={loadStatus}>
          <HuddleExtensionsProvider value={options.extensions ?? {}}>
            <HuddleProvider
              onOpen={() => {}}
              webrtc={() => true}
              createMedia={() => {
                const media = new FakeMedia();
                medias.push(media);
                return media as unknown as HuddleMedia;
              }}
            >
              <Probe />
              {options.meetings ? <MeetingsProvider>{children}</MeetingsProvider> : children}
            </HuddleProvider>
          </HuddleExtensionsProvider>
        </VoiceCallProvider>
      </WorkspaceProvider>
    </ToastProvider>
  );
  const view = render(tree(ui));

  const huddles = () => {
    if (!seen.value) throw new Error("Not mounted");
    return seen.value;
  };
  return {
    huddles,
    live: () => {
      if (!seen.live) throw new Error("Not mounted");
      return seen.live;
    },
    medias,
    sent,
    join: async () => {
      await act(async () => sockets.last().connect());
      await act(async () => {});
      await act(() => huddles().join(joined.id));
    },
    rerender: (next) => view.rerender(tree(next)),
  };
}
