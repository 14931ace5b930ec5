import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createApi } from "../../lib/api/client";
import { setFetch } from "../../lib/api/http";
import type { Me } from "../../lib/api/types";
import { WorkspaceProvider, useLiveWorkspace, type NotificationItem } from "../../lib/live";
import type { LiveWorkspace } from "../../lib/live/workspace";
import { FakePage, conversation, fakeSockets, member } from "../../lib/live/testing";
import { ToastProvider } from "../../ui/Toast";
import type { HuddleMedia } from "../media/HuddleMedia";
import { HuddleProvider, useHuddles, type HuddlesValue } from "./HuddleProvider";
import { useGuestTools, type GuestMeeting, type GuestTools } from "./guests";
import { FakeMedia, ME, huddle, joinAnswer } from "./testing";

const SERVER = "https://team.example.com";
const viewer = member({ id: ME, displayName: "Nelka Dev" });
const ana = member({ id: "m-ana", displayName: "Ana Lima" });
const workspace = {
  id: "w-1",
  name: "Atlas",
  capabilities: { features: [], huddles: true },
};
const me: Me = {
  user: { id: "u-1", name: "Nelka Dev", email: "nelka@example.com" },
  workspace,
  workspaces: [],
  member: viewer,
};

interface Sent {
  method: string;
  path: string;
  init: RequestInit;
}

let sent: Sent[];
let routes: Record<string, unknown>;

beforeEach(() => {
  sent = [];
  routes = {
    "GET /api/workspace": workspace,
    "GET /api/members": [viewer, ana],
    "GET /api/conversations": [
      conversation({ id: "r-general", name: "general" }),
      conversation({ id: "r-design", name: "design" }),
    ],
    "GET /api/gateways": [],
    "GET /api/huddles": { live: [huddle()], ringing: [] },
    "POST /api/huddles/h-1/join": joinAnswer(huddle({ participants: [{ memberId: ME }] })),
    "POST /api/huddles": joinAnswer(huddle({ id: "h-2", roomId: "r-design" })),
    "POST /api/huddles/h-1/leave": {},
  };
  setFetch(async (url, init = {}) => {
    const method = init.method ?? "GET";
    const path = new URL(url).pathname;
    sent.push({ method, path, init });
    const body = routes[`${method} ${path}`];
    if (body === undefined)
      return new Response(JSON.stringify({ error: "Not found." }), { status: 404 });
    return new Response(JSON.stringify(body), { status: 200 });
  });
});

afterEach(() => {
  cleanup();
  setFetch(null);
});

function mount(meeting: GuestMeeting | null = null) {
  const sockets = fakeSockets();
  const page = new FakePage();
  const delivered: NotificationItem[] = [];
  const medias: FakeMedia[] = [];
  const seen: {
    value: HuddlesValue | null;
    guests: GuestTools | null;
    live: LiveWorkspace | null;
  } = { value: null, guests: null, live: null };
  function Probe() {
    seen.live = useLiveWorkspace();
    seen.value = useHuddles();
    seen.guests = useGuestTools(meeting);
    return null;
  }
  render(
    <ToastProvider>
      <WorkspaceProvider
        api={createApi(SERVER, "tok-secret", "w-1")}
        account={{ server: SERVER, token: "tok-secret", userId: "u-1", name: "Nelka", email: "" }}
        me={me}
        notifier={{ deliver: (item) => delivered.push(item), setQuietUntil: () => {} }}
        options={{ socket: sockets.factory, page }}
      >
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
        </HuddleProvider>
      </WorkspaceProvider>
    </ToastProvider>,
  );
  const huddles = () => {
    if (!seen.value) throw new Error("Not mounted");
    return seen.value;
  };
  const online = async () => {
    await act(async () => sockets.last().connect());
    await act(async () => {});
  };
  const push = async (frame: Record<string, unknown>) => {
    await act(async () => sockets.last().frame(frame));
  };
  const guests = () => {
    if (!seen.guests) throw new Error("Not mounted");
    return seen.guests;
  };
  const live = () => {
    if (!seen.live) throw new Error("Not mounted");
    return seen.live;
  };
  return { huddles, guests, live, online, push, page, delivered, medias };
}

const requests = (method: string, path: string) =>
  sent.filter((s) => s.method === method && s.path === path);

describe("HuddleProvider", () => {
  it("refuses to be used outside the provider", () => {
    function Lost() {
      useHuddles();
      return null;
    }
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => render(<Lost />)).toThrow("useHuddles outside HuddleProvider");
  });

  it("loads on coming online and follows the realtime events", async () => {
    const m = mount();
    await act(async () => {});
    expect(requests("GET", "/api/huddles")).toHaveLength(0);
    await m.online();
    expect(requests("GET", "/api/huddles")).toHaveLength(1);
    expect(m.huddles().byRoom("r-general")?.id).toBe("h-1");
    expect(m.huddles().available).toBe(true);

    m.page.isFocused = false;
    await m.push({
      type: "huddle.ringing",
      huddle: huddle({ id: "h-3", roomId: "r-design", ringing: [ME] }),
      invitedBy: "m-ana",
    });
    expect(m.huddles().ringing.map((r) => r.huddle.id)).toEqual(["h-3"]);
    expect(m.delivered).toEqual([
      expect.objectContaining({
        title: "Ana Lima",
        body: "Ana is inviting you to a huddle.",
        target: { kind: "conversation", id: "r-design" },
      }),
    ]);
    await m.push({ type: "huddle.ring_stopped", huddleId: "h-3" });
    await m.push({ type: "huddle.presence", memberIds: ["m-ana", "m-bo"] });
    expect(m.huddles().ringing).toEqual([]);
    expect([...m.huddles().inHuddle]).toEqual(["m-ana", "m-bo"]);
  });

  it("asks before switching huddles and sends no leave for the old one", async () => {
    const m = mount();
    await m.online();
    await act(() => m.huddles().join("h-1"));
    expect(m.huddles()).toMatchObject({ currentRoomId: "r-general", windowOpen: true });

    let starting!: Promise<void>;
    act(() => {
      starting = m.huddles().start("r-design");
    });
    expect(await screen.findByText("Leave the huddle in #general?")).toBeTruthy();
    expect(screen.getByText("You can be in one huddle at a time.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Leave and join" }));
    await act(() => starting);
    expect(requests("POST", "/api/huddles")).toHaveLength(1);
    expect(requests("POST", "/api/huddles/h-1/leave")).toHaveLength(0);
    expect(m.huddles().currentRoomId).toBe("r-design");
  });

  it("sends the leave with keep-alive when the page unloads, the token only in its header", async () => {
    const m = mount();
    await m.online();
    await act(() => m.huddles().join("h-1"));
    act(() => m.page.fire("beforeunload"));
    const [leave] = requests("POST", "/api/huddles/h-1/leave");
    expect(leave?.init).toMatchObject({ method: "POST", keepalive: true, body: "{}" });
    expect(leave?.init.headers).toMatchObject({
      Authorization: "Bearer tok-secret",
      "X-Workspace-Id": "w-1",
      "Content-Type": "application/json",
    });
    // The media's join token went to the media controller and nowhere else.
    expect(m.medias[0]?.connected?.token).toBe("secret-p-h-1");
    expect(JSON.stringify(sent.map((s) => s.init))).not.toContain("secret-p-h-1");
    expect(JSON.stringify({ ...m.huddles(), media: null, api: null })).not.toContain(
      "secret-p-h-1",
    );
  });

  it("leaves when the provider goes away", async () => {
    const m = mount();
    await m.online();
    await act(() => m.huddles().join("h-1"));
    cleanup();
    expect(requests("POST", "/api/huddles/h-1/leave")).toHaveLength(1);
    expect(m.medias[0]?.disconnect).toHaveBeenCalled();
  });
});

describe("huddle keys", () => {
  const press = (code: string, key: string) =>
    act(() => {
      fireEvent.keyDown(window, { code, key, ctrlKey: true, shiftKey: true });
    });

  it("mutes with Ctrl+Shift+Space, leaves from the huddle's room and starts elsewhere", async () => {
    const m = mount();
    await m.online();
    await press("KeyH", "H");
    expect(requests("POST", "/api/huddles")).toHaveLength(0);

    act(() => m.live().setActiveConversation("r-general"));
    await act(() => m.huddles().join("h-1"));
    await press("Space", " ");
    expect(m.medias[0]?.setMuted).toHaveBeenCalledWith(true);
    await press("KeyH", "H");
    expect(m.huddles().current).toBeNull();
    expect(requests("POST", "/api/huddles/h-1/leave")).toHaveLength(1);

    act(() => m.live().setActiveConversation("r-design"));
    await press("KeyH", "H");
    await act(async () => {});
    expect(requests("POST", "/api/huddles")).toHaveLength(1);
    expect(m.huddles().currentRoomId).toBe("r-design");
  });
});

describe("guest tools", () => {
  const waiting = [{ id: "g-1", name: "Lu", email: "lu@example.com" }];
  const webGuests = [{ id: "w-1", identity: "guest:w-1", name: "Kai" }];

  it("lets members of the conversation manage guests, with the outcome as a toast", async () => {
    routes["POST /api/huddles/h-1/join"] = joinAnswer(huddle({ waiting, webGuests }));
    routes["POST /api/huddles/h-1/guests/w-1/remove"] = {};
    routes["POST /api/huddles/h-1/lock"] = {};
    const m = mount();
    await m.online();
    await act(() => m.huddles().join("h-1"));
    expect(m.guests()).toMatchObject({ canManage: true, waiting, link: null, linkOpen: false });
    expect(m.guests().guestName("guest:w-1")).toBe("Kai");
    expect(m.guests().guestName("guest:gone")).toBe("Guest");

    await act(() => m.guests().remove("w-1", "Kai"));
    expect(screen.getByRole("status").textContent).toBe("Kai was removed from the huddle.");
    await act(() => m.guests().lock(true));
    expect(screen.getByRole("status").textContent).toBe("Locked: nobody new can join.");
    expect(requests("POST", "/api/huddles/h-1/lock")[0]?.init.body).toBe('{"locked":true}');
    await act(() => m.guests().admit("g-1"));
    expect(screen.getByRole("alert").textContent).toBe("Not found.");
  });

  it.each([
    ["someone from outside the conversation", null, false],
    [
      "the meeting's host from outside it",
      { hostId: ME, link: "https://team.example.com/m/1", access: "link", linkGuests: true },
      true,
    ],
  ])("%s can manage: %s", async (_, meeting, canManage) => {
    const outside = huddle({ roomId: "x-other", waiting, participants: [{ memberId: ME }] });
    routes["GET /api/huddles"] = { live: [outside], ringing: [] };
    routes["POST /api/huddles/h-1/join"] = joinAnswer(outside);
    const m = mount(meeting);
    await m.online();
    await act(() => m.huddles().join("h-1"));
    expect(m.guests().canManage).toBe(canManage);
    expect(m.guests().waiting).toEqual(canManage ? waiting : []);
    expect(m.guests().linkOpen).toBe(canManage);
  });
});
