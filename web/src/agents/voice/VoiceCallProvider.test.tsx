import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createApi } from "../../lib/api/client";
import { setFetch } from "../../lib/api/http";
import type { Me } from "../../lib/api/types";
import { WorkspaceProvider, useLiveWorkspace } from "../../lib/live";
import type { LiveWorkspace } from "../../lib/live/workspace";
import { FakePage, fakeSockets, member } from "../../lib/live/testing";
import { NO_WEBRTC_WEBKITGTK_TEXT } from "../../lib/media";
import { ToastProvider } from "../../ui/Toast";
import { CallBar } from "./CallBar";
import { useContext } from "react";
import { ChatCallHost } from "../chat/callHost";
import { SetupCallHost } from "../wizard/setupCallHost";
import { VoiceCallHosts } from "./hosts";
import { CallsSection } from "./CallsSection";
import { CallCard } from "./CallCard";
import type { MessageRecord } from "../../messages/types";
import type { Conversation, Member } from "../../lib/live";
import type { SessionDeps } from "./session";
import { FakeClock, FakeLink, fakeStream } from "./testing";
import type { VoiceStatus } from "./types";
import {
  VoiceCallProvider,
  useVoice,
  useVoiceCalls,
  type VoiceCallValue,
} from "./VoiceCallProvider";

const SERVER = "https://team.example.com";

afterEach(() => {
  cleanup();
  setFetch(null);
});

const status = (over: Partial<VoiceStatus> = {}): VoiceStatus => ({
  enabled: true,
  maxCallMinutes: 10,
  setupCalls: false,
  maxSeconds: 600,
  ...over,
});

interface MountOptions {
  voice?: boolean;
  loadStatus?: () => Promise<VoiceStatus>;
  sessionDeps?: Partial<SessionDeps>;
  members?: Member[];
  /** More answers by "METHOD /path"; a function answers with what it returns for the body. */
  routes?: Record<string, unknown>;
  children?: ReactNode;
}

function mount(options: MountOptions = {}) {
  const viewer = member({ id: "m-me", displayName: "Nelka Dev" });
  const workspace = {
    id: "w-1",
    name: "Atlas",
    capabilities: { features: [], ...(options.voice === false ? {} : { voice: true }) },
  };
  const routes: Record<string, unknown> = {
    "GET /api/workspace": workspace,
    "GET /api/members": [viewer, ...(options.members ?? [])],
    "GET /api/conversations": [],
    "GET /api/gateways": [],
    ...options.routes,
  };
  const sent: { method: string; path: string; body: unknown }[] = [];
  setFetch(async (url, init = {}) => {
    const method = init.method ?? "GET";
    const path = new URL(url).pathname;
    sent.push({ method, path, body: init.body && JSON.parse(String(init.body)) });

    const body = init.body && JSON.parse(String(init.body));
    const route = routes[`${method} ${path}`];
    const answer = typeof route === "function" ? (route as (b: unknown) => unknown)(body) : route;
    return answer === undefined
      ? new Response(JSON.stringify({ error: "Not here." }), { status: 404 })
      : new Response(JSON.stringify(answer), { status: 200 });
  });
  const me: Me = {
    user: { id: "u-1", name: "Nelka Dev", email: "nelka@example.com" },
    workspace,
    workspaces: [],
    member: viewer,
  };
  const page = new FakePage();
  const seen: { value: VoiceCallValue | null; live: LiveWorkspace | null } = {
    value: null,
    live: null,
  };
  function Probe() {
    seen.value = useVoiceCalls();
    seen.live = useLiveWorkspace();
    return null;
  }
  render(
    <ToastProvider>
      <WorkspaceProvider
        api={createApi(SERVER, "tok-secret", "w-1")}
        account={{ server: SERVER, token: "tok-secret", userId: "u-1", name: "Nelka", email: "" }}
        me={me}
        notifier={{ deliver: () => {}, setQuietUntil: () => {} }}
        options={{ socket: fakeSockets().factory, page }}
      >
        <VoiceCallProvider loadStatus={options.loadStatus} sessionDeps={options.sessionDeps}>
          <Probe />
          {options.children}
        </VoiceCallProvider>
      </WorkspaceProvider>
    </ToastProvider>,
  );
  const voice = () => {
    if (!seen.value) throw new Error("Not mounted");
    return seen.value;
  };
  /** The store's copy of the call card changes. */
  const card = (voiceCall: unknown) => {
    const store = seen.live!.store;
    const message = {
      id: "m-card",
      roomId: "r-chat",
      parentId: null,
      kind: "message",
      authorMemberId: "m-me",
      body: "",
      createdAt: "2026-12-16T16:00:00Z",
      voiceCall,
    };
    store.setMessages("r-chat", [message]);
    store.commit();
  };
  return { voice, sent, page, card };
}

/** A session that gets as far as live on fakes. */
function liveDeps() {
  const link = new FakeLink();
  const clock = new FakeClock();
  const end = vi.fn(async () => ({ endReason: "hung_up" as const, durationSeconds: 42 }));
  const deps: Partial<SessionDeps> = {
    api: {
      start: async () => ({
        call: { id: "call-1", cardMessageId: "m-card", maxSeconds: 600 },
        connect: { url: "https://voice.example.com", clientSecret: "ek_secret" },
      }),
      get: async () => ({ id: "call-1", status: "live" }),
      connected: async () => ({}),
      transcript: async () => ({ id: "call-1", status: "live" }),
      work: async () => ({ id: "a", request: "", status: "queued" }),
      end,
    },
    refusal: () => null,
    openMicrophone: async () => fakeStream(),
    openLink: async (_connect, _mic, onEvent, onFail) => {
      link.onEvent = onEvent;
      link.onFail = onFail;
      return link;
    },
    clock,
  };
  return { deps, link, clock, end };
}

describe("VoiceCallProvider", () => {
  it("reads the status at mount and again on refresh, keeping the last on a failure", async () => {
    const load = vi
      .fn()
      .mockResolvedValueOnce(status())
      .mockRejectedValueOnce(new Error("offline"));
    const { voice } = mount({ loadStatus: load });
    await act(async () => {});
    expect(voice().status).toEqual(status());
    await act(async () => voice().refreshStatus());
    expect(load).toHaveBeenCalledTimes(2);
    expect(voice().status).toEqual(status());
    expect(voice().view).toBeNull();
  });

  it("has no status while the workspace has no voice", async () => {
    const load = vi.fn(async () => status());
    const { voice } = mount({ voice: false, loadStatus: load });
    await act(async () => voice().refreshStatus());
    expect(load).not.toHaveBeenCalled();
    expect(voice().status).toBeNull();
  });

  it("holds the huddle's hook until its removal", () => {
    const { voice } = mount();
    const hook = vi.fn(() => true);
    const remove = voice().registerHuddleHook(hook);
    expect(voice().leaveHuddle()).toBe(true);
    remove();
    expect(voice().leaveHuddle()).toBe(false);
    expect(hook).toHaveBeenCalledTimes(1);
  });

  it("guards its hook outside the provider", () => {
    function Outside() {
      useVoice();
      return null;
    }
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => render(<Outside />)).toThrow("useVoice outside VoiceCallProvider");
    vi.mocked(console.error).mockRestore();
  });

  it("refuses a call where the web view has no WebRTC: a danger toast, and nothing asked of the server", async () => {
    const { voice, sent } = mount({
      loadStatus: async () => status(),
      sessionDeps: { refusal: () => NO_WEBRTC_WEBKITGTK_TEXT },
    });
    await act(async () => {});
    await act(async () => voice().callAgent("r-chat", "m-scout", "Scout"));
    expect(screen.getByRole("alert").textContent).toContain(NO_WEBRTC_WEBKITGTK_TEXT);
    expect(voice().view).toMatchObject({ phase: "failed", error: NO_WEBRTC_WEBKITGTK_TEXT });
    expect(sent.filter((r) => r.path.startsWith("/api/voice/calls"))).toEqual([]);
    act(() => voice().dismiss());
    expect(voice().view).toBeNull();
  });

  it("takes the user out of their huddle to start a call, and says so", async () => {
    const { deps } = liveDeps();
    const { voice } = mount({ loadStatus: async () => status(), sessionDeps: deps });
    voice().registerHuddleHook(() => true);
    await act(async () => voice().callAgent("r-chat", "m-scout", "Scout"));
    expect(screen.getByRole("status").textContent).toContain(
      "You left the huddle to start the call.",
    );
    expect(voice().view).toMatchObject({ phase: "live", agentName: "Scout", maxSeconds: 600 });
  });

  it("ends the open call when the page closes, with keep-alive", async () => {
    const { deps, end } = liveDeps();
    const { voice, page } = mount({ loadStatus: async () => status(), sessionDeps: deps });
    await act(async () => voice().callAgent("r-chat", "m-scout", "Scout"));
    act(() => page.fire("beforeunload"));
    expect(end).toHaveBeenCalledWith("call-1", "hung_up", [], true);
    expect(voice().view?.phase).toBe("ended");
  });

  it("passes the call card's changes to the call", async () => {
    const { deps, link } = liveDeps();
    const { voice, card } = mount({ loadStatus: async () => status(), sessionDeps: deps });
    await act(async () => voice().callAgent("r-chat", "m-scout", "Scout"));
    const action = { id: "a1", request: "Deploy", status: "working" };
    act(() => card({ id: "call-1", status: "live", actions: [action] }));
    act(() => card({ id: "call-1", status: "live", actions: [{ ...action, status: "failed" }] }));
    expect(link.systemTexts()).toEqual([
      'Scout couldn\'t finish "Deploy": it stopped. Tell Nelka Dev briefly.',
    ]);
    act(() => card({ id: "call-1", status: "ended", endReason: "voice_off", actions: [] }));
    expect(voice().view).toMatchObject({ phase: "ended", endReason: "voice_off" });
  });
});

describe("call bar", () => {
  it("shows the live call, ends it, and closes once it has ended", async () => {
    const { deps, link } = liveDeps();
    const { voice } = mount({
      loadStatus: async () => status(),
      sessionDeps: deps,
      children: <CallBar />,
    });
    await act(async () => voice().callAgent("r-chat", "m-scout", "Scout"));
    expect(voice().surfaces).toBe(1);
    expect(screen.getByText("Call with Scout")).toBeTruthy();
    expect(screen.getByText("Live")).toBeTruthy();
    act(() => link.event({ type: "output_audio_buffer.started" }));
    expect(screen.getByText("Scout is speaking")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Mute" }));
    expect(screen.getByText("You're muted")).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "End" })));
    expect(screen.getByText("Call ended · 42 s")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(voice().view).toBeNull();
  });
});

describe("call hosts", () => {
  function Chat({ id }: { id: string }) {
    const host = useContext(ChatCallHost)!;
    const setup = useContext(SetupCallHost)!;
    const chat = { id } as Conversation;
    const agent = { id: "m-scout", displayName: "Scout" } as Member;
    return (
      <div data-testid={id}>
        <span>{setup.status ? `setup ${String(setup.status.setupCalls)}` : "no voice"}</span>
        {host.callButton({ chat, agent, disabled: false })}
        {host.callBar(id)}
      </div>
    );
  }

  it("offer a Call button while calls are on, and the bar only in the call's own chat", async () => {
    const { deps } = liveDeps();
    const { voice } = mount({
      loadStatus: async () => status({ setupCalls: true }),
      sessionDeps: deps,
      routes: { "GET /api/agents/m-scout/voice": { calls: true, voice: "", style: "" } },
      children: (
        <VoiceCallHosts>
          <Chat id="r-chat" />
          <Chat id="r-other" />
        </VoiceCallHosts>
      ),
    });
    await act(async () => {});
    expect(screen.getAllByText("setup true")).toHaveLength(2);
    await act(async () =>
      fireEvent.click(screen.getAllByRole("button", { name: "Call Scout" })[0]!),
    );
    expect(voice().view).toMatchObject({ phase: "live", roomId: "r-chat", agentName: "Scout" });
    expect(await screen.findByRole("region", { name: "Call" })).toBeTruthy();
    expect(screen.getByTestId("r-chat").querySelector(".pm-call-bar")).not.toBeNull();
    expect(screen.getByTestId("r-other").querySelector(".pm-call-bar")).toBeNull();
    expect(
      screen.getByRole("button", { name: "On a call with Scout", pressed: true }),
    ).toBeTruthy();
  });

  it("offer nothing while calls are off", async () => {
    mount({
      loadStatus: async () => status({ enabled: false }),
      children: (
        <VoiceCallHosts>
          <Chat id="r-chat" />
        </VoiceCallHosts>
      ),
    });
    await act(async () => {});
    expect(screen.queryByRole("button", { name: "Call Scout" })).toBeNull();
  });

  it.each<[string, boolean, unknown]>([
    ["takes calls", true, { calls: true, voice: "", style: "" }],
    ["takes no calls", false, { calls: false, voice: "", style: "" }],
    // The server still refuses, saying why, if it really takes none.
    ["has settings that can't be read", true, undefined],
  ])("when the agent %s, a Call button shows: %s", async (_, shown, settings) => {
    const { sent } = mount({
      loadStatus: async () => status(),
      routes: { "GET /api/agents/m-scout/voice": settings },
      children: (
        <VoiceCallHosts>
          <Chat id="r-chat" />
        </VoiceCallHosts>
      ),
    });
    await act(async () => {});
    await act(async () => {});
    expect(sent.filter((r) => r.path === "/api/agents/m-scout/voice")).toHaveLength(1);
    expect(!!screen.queryByRole("button", { name: "Call Scout" })).toBe(shown);
  });

  it("hide the Call button as soon as its manager turns calls off", async () => {
    const scout = member({
      id: "m-scout",
      kind: "agent",
      displayName: "Scout",
      agent: { ownerMemberId: "m-me" },
    } as Member);
    mount({
      loadStatus: async () => status(),
      members: [scout],
      routes: {
        "GET /api/agents/m-scout/voice": { calls: true, voice: "", style: "" },
        "PUT /api/agents/m-scout/voice": (body: unknown) => body,
      },
      children: (
        <VoiceCallHosts>
          <Chat id="r-chat" />
          <CallsSection agentId="m-scout" />
        </VoiceCallHosts>
      ),
    });
    expect(await screen.findByRole("button", { name: "Call Scout" })).toBeTruthy();
    fireEvent.click(screen.getByRole("switch", { name: /Takes calls/ }));
    // Unsaved, the chat keeps its button.
    expect(screen.getByRole("button", { name: "Call Scout" })).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Save" })));
    expect(screen.queryByRole("button", { name: "Call Scout" })).toBeNull();
  });
});

describe("call card", () => {
  const people = [
    member({ id: "m-mira", displayName: "Mira Okafor" }),
    member({ id: "m-scout", kind: "agent", displayName: "Scout" }),
  ];
  const card = (roomId: string, authorMemberId: string): MessageRecord => ({
    id: "m-card",
    roomId,
    parentId: null,
    kind: "message",
    authorMemberId,
    body: "Call with Scout",
    createdAt: "2026-12-16T16:00:00Z",
    voiceCall: {
      id: "call-1",
      status: "ended",
      agentId: "m-scout",
      connectedAt: "2026-12-16T16:00:00Z",
      durationSeconds: 30,
      endReason: "hung_up",
      transcript: [
        { id: "t1", role: "caller", text: "Any news?", at: "2026-12-16T16:00:05Z" },
        { id: "t2", role: "agent", text: "Two invoices paid.", at: "2026-12-16T16:00:09Z" },
      ],
      actions: [],
    },
  });
  const chat = (id: string, memberIds: string[]) => ({
    id,
    kind: "agent",
    agentId: "m-scout",
    memberIds,
  });

  // The viewer is Nelka; the card is the agent's message, as the server posts it.
  it.each<[string, MessageRecord, string]>([
    ["Mira's chat", card("r-mira", "m-scout"), "Mira"],
    ["the viewer's own chat", card("r-mine", "m-scout"), "Nelka"],
    ["a chat the store doesn't know, by a person", card("r-gone", "m-mira"), "Mira"],
    ["a chat the store doesn't know, by the agent", card("r-gone", "m-scout"), "Someone"],
  ])("labels the caller's lines with the caller's first name in %s", async (_, message, who) => {
    mount({
      members: people,
      routes: {
        "GET /api/conversations": [
          chat("r-mira", ["m-mira", "m-scout"]),
          chat("r-mine", ["m-me", "m-scout"]),
        ],
      },
      children: <CallCard message={message} />,
    });
    await screen.findByText("Transcript · 2 lines");
    await act(async () => {});
    const lines = [...document.querySelectorAll(".pm-call-card__turns li")].map(
      (li) => li.querySelector(".pm-call-card__who")?.textContent,
    );
    expect(lines).toEqual([who, "Scout"]);
  });
});

describe("Calls section", () => {
  const agent = (id: string, name: string, ownerMemberId: string) =>
    member({ id, kind: "agent", displayName: name, agent: { ownerMemberId } } as Member);

  it("lets its manager change how it sounds, saving the style trimmed", async () => {
    const saved: unknown[] = [];
    mount({
      members: [agent("m-scout", "Scout", "m-me")],
      routes: {
        "GET /api/agents/m-scout/voice": { calls: true, voice: "", style: "" },
        "PUT /api/agents/m-scout/voice": (body: unknown) => {
          saved.push(body);
          return body;
        },
      },
      children: <CallsSection agentId="m-scout" />,
    });
    expect(screen.getByText("Loading…")).toBeTruthy();
    await screen.findByRole("radio", { name: "cedar" });
    const save = screen.getByRole("button", { name: "Save" }) as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    fireEvent.click(screen.getByRole("radio", { name: "cedar" }));
    fireEvent.change(screen.getByRole("textbox", { name: /How it talks on calls/ }), {
      target: { value: "  Brief.  " },
    });
    await act(async () => fireEvent.click(save));
    expect(saved).toEqual([{ calls: true, voice: "cedar", style: "Brief." }]);
    expect(screen.getByRole("status").textContent).toContain("Saved how Scout sounds on calls.");
    expect((screen.getByRole("button", { name: "Save" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("shows others the settings without a way to change them", async () => {
    mount({
      members: [agent("m-atlas", "Atlas", "m-tomas")],
      routes: { "GET /api/agents/m-atlas/voice": { calls: false, voice: "ash", style: "" } },
      children: <CallsSection agentId="m-atlas" />,
    });
    expect(await screen.findByText("Only whoever manages Atlas can change these.")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Save" })).toBeNull();
    expect((screen.getByRole("radio", { name: "ash" }) as HTMLInputElement).disabled).toBe(true);
  });
});
