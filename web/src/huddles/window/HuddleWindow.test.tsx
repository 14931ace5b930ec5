import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import type { CSSProperties } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createApi } from "../../lib/api/client";
import { setFetch } from "../../lib/api/http";
import type { Me } from "../../lib/api/types";
import { WorkspaceProvider } from "../../lib/live";
import { FakePage, conversation, fakeSockets, member } from "../../lib/live/testing";
import { ToastProvider } from "../../ui/Toast";
import type { HuddleMedia } from "../media/HuddleMedia";
import type { Reaction } from "../media/view";
import { HuddleProvider, useHuddles, type HuddlesValue } from "../provider";
import { FakeMedia, ME, huddle, joinAnswer } from "../provider/testing";
import type { Huddle } from "../types";
import { HuddleWindow, type HeaderHandlers, type WindowMode } from "./HuddleWindow";

const SERVER = "https://team.example.com";
const viewer = member({ id: ME, displayName: "Nelka Dev" });
const ana = member({ id: "m-ana", displayName: "Ana Lima" });
const workspace = { id: "w-1", name: "Atlas", capabilities: { features: [], huddles: true } };
const me: Me = {
  user: { id: "u-1", name: "Nelka Dev", email: "nelka@example.com" },
  workspace,
  workspaces: [],
  member: viewer,
};

/** The provider's fake media with what the window reads besides the view. */
class WindowMedia extends FakeMedia {
  private tell: ((reaction: Reaction) => void) | null = null;
  onReaction = (listener: (reaction: Reaction) => void) => {
    this.tell = listener;
    return () => void (this.tell = null);
  };
  react(reaction: Reaction) {
    this.tell?.(reaction);
  }
  track = () => undefined;
  startSound = vi.fn(async () => this.set({ soundBlocked: false }));
}

let joined: Huddle;

beforeEach(() => {
  joined = huddle({
    participants: [{ memberId: "m-ana" }, { memberId: ME }],
    webGuests: [{ id: "g-1", identity: "guest:g-1", name: "Vera" }],
    locked: true,
    cardMessageId: "msg-card",
  });
  setFetch(async (url, init = {}) => {
    const routes: Record<string, unknown> = {
      "GET /api/workspace": workspace,
      "GET /api/members": [viewer, ana],
      "GET /api/conversations": [conversation({ id: "r-general", name: "general" })],
      "GET /api/gateways": [],
      "GET /api/huddles": { live: [joined], ringing: [] },
      "POST /api/huddles/h-1/join": joinAnswer(joined),
    };
    const body = routes[`${init.method ?? "GET"} ${new URL(url).pathname}`];
    return body === undefined
      ? new Response(JSON.stringify({ error: "Not found." }), { status: 404 })
      : new Response(JSON.stringify(body), { status: 200 });
  });
});

afterEach(() => {
  cleanup();
  setFetch(null);
  vi.useRealTimers();
});

async function mount(
  mode: WindowMode = "floating",
  header?: HeaderHandlers,
  style?: CSSProperties,
) {
  const sockets = fakeSockets();
  const opened: [string, string | undefined][] = [];
  const medias: WindowMedia[] = [];
  const onGoTo = vi.fn();
  const seen: { value: HuddlesValue | null } = { value: null };
  function Probe() {
    seen.value = useHuddles();
    return null;
  }
  render(
    <ToastProvider>
      <WorkspaceProvider
        api={createApi(SERVER, "tok-secret", "w-1")}
        account={{ server: SERVER, token: "tok-secret", userId: "u-1", name: "Nelka", email: "" }}
        me={me}
        notifier={{ deliver: () => {}, setQuietUntil: () => {} }}
        options={{ socket: sockets.factory, page: new FakePage() }}
      >
        <HuddleProvider
          onOpen={(roomId, messageId) => opened.push([roomId, messageId])}
          webrtc={() => true}
          createMedia={() => {
            const media = new WindowMedia();
            medias.push(media);
            return media as unknown as HuddleMedia;
          }}
        >
          <Probe />
          <HuddleWindow mode={mode} header={header} onGoTo={onGoTo} style={style} />
        </HuddleProvider>
      </WorkspaceProvider>
    </ToastProvider>,
  );
  await act(async () => sockets.last().connect());
  await act(async () => {});
  await act(() => seen.value!.join("h-1"));
  const huddles = () => seen.value!;
  return { huddles, opened, onGoTo, media: () => medias[0]! };
}

describe("HuddleWindow", () => {
  it("heads the window with the place, the people counted with guests, and the lock", async () => {
    await mount();
    const header = within(document.querySelector<HTMLElement>(".hw-header")!);
    expect(header.getByRole("button", { name: "Go to #general" })).toBeInTheDocument();
    expect(header.getByTitle("3 in the huddle")).toHaveTextContent("3");
    expect(header.getByTitle("Locked: nobody new can join")).toHaveTextContent("Locked");
    expect(screen.getByRole("group", { name: "Vera, joining" })).toBeInTheDocument();
  });

  it("fills the app and back, and closes to the sidebar", async () => {
    const m = await mount();
    fireEvent.click(screen.getByRole("button", { name: "Fill the app with the huddle" }));
    expect(m.huddles().expanded).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Make the window smaller" }));
    expect(m.huddles().expanded).toBe(false);
    fireEvent.click(
      screen.getByRole("button", { name: "Close the window. The huddle goes on in the sidebar." }),
    );
    expect(m.huddles().windowOpen).toBe(false);
    expect(m.huddles().current?.id).toBe("h-1");
  });

  it("grows a floating window by its side pane instead of squeezing the tiles", async () => {
    await mount("floating", undefined, { width: "520px", height: "400px" });
    const frame = document.querySelector<HTMLElement>(".hw-window")!;
    expect(frame.style.width).toBe("520px");
    fireEvent.click(screen.getByRole("button", { name: "The huddle's thread" }));
    expect(frame.style.width).toBe("calc(100vw - 32px)");
    expect(frame.style.maxWidth).toBe("860px");
    expect(frame.style.height).toBe("400px");
    fireEvent.click(screen.getByRole("button", { name: "Hide the huddle's thread" }));
    expect(frame.style.width).toBe("520px");
    expect(frame.style.maxWidth).toBe("");
  });

  it("hands the header's double click to the host, but not one on its buttons", async () => {
    const onDoubleClick = vi.fn();
    await mount("floating", { onDoubleClick });
    const header = document.querySelector<HTMLElement>(".hw-header")!;
    fireEvent.doubleClick(screen.getByRole("button", { name: "Fill the app with the huddle" }));
    expect(onDoubleClick).not.toHaveBeenCalled();
    fireEvent.doubleClick(header);
    expect(onDoubleClick).toHaveBeenCalledTimes(1);
  });

  it("has neither in its own window", async () => {
    await mount("own");
    expect(screen.queryByRole("button", { name: /Fill the app|Close the window/ })).toBeNull();
  });

  it("goes to the card's message: out of the app-filling mode, window hidden, then onGoTo", async () => {
    const m = await mount();
    act(() => m.huddles().setExpanded(true));
    fireEvent.click(screen.getByRole("button", { name: "Go to #general" }));
    expect(m.opened).toEqual([["r-general", "msg-card"]]);
    expect(m.huddles()).toMatchObject({ expanded: false, windowOpen: false });
    expect(m.onGoTo).toHaveBeenCalled();
  });

  it("offers to turn on sound while the page holds it back", async () => {
    const m = await mount();
    act(() => m.media().set({ soundBlocked: true }));
    expect(screen.getByText("Sound is off until you click.")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Turn on sound" }));
    await act(async () => {});
    expect(m.media().startSound).toHaveBeenCalled();
    expect(screen.queryByText("Sound is off until you click.")).toBeNull();
  });

  it("floats a reaction named You for the user's own", async () => {
    const m = await mount();
    act(() => m.media().react({ id: "r1", memberId: ME, emoji: "👍" }));
    act(() => m.media().react({ id: "r2", memberId: "m-ana", emoji: "🔥" }));
    const overlay = document.querySelector<HTMLElement>(".hw-reactions")!;
    expect(overlay).toHaveTextContent("👍You🔥Ana");
  });
});
