import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { CAMERA_NEEDS_SERVER, SCREEN_NEEDS_SERVER } from "../media/HuddleMedia";
import { INITIAL_VIEW, type MediaView, type VideoFeed } from "../media/view";
import {
  Controls,
  REACTIONS_NEED_SERVER,
  THREAD_MEMBERS_ONLY,
  type ControlsProps,
} from "./Controls";
import { OUTPUT_HINT } from "./DeviceMenu";

afterEach(cleanup);

const live: MediaView = { ...INITIAL_VIEW, phase: "live" };
const remoteScreen = (sid: string): VideoFeed => ({
  memberId: `m-${sid}`,
  source: "screen",
  sid,
  local: false,
});

function devicesFake() {
  return {
    devices: vi.fn(async (kind: string) => ({
      list: [
        { id: `${kind}-1`, label: `${kind} one` },
        { id: `${kind}-2`, label: `${kind} two` },
      ],
      active: `${kind}-1`,
    })),
    useDevice: vi.fn(async () => {}),
  };
}

function mount(over: Partial<ControlsProps> = {}) {
  const props: ControlsProps = {
    view: live,
    media: devicesFake(),
    shortcuts: { mute: "Ctrl+Shift+Space", huddle: "Ctrl+Shift+H" },
    screenCapture: true,
    outputChoice: true,
    agents: null,
    thread: "closed",
    more: null,
    setMuted: vi.fn(),
    setCamera: vi.fn(),
    setSharing: vi.fn(),
    react: vi.fn(),
    onInvite: vi.fn(),
    onThread: vi.fn(),
    onGoTo: vi.fn(),
    onCopyLink: vi.fn(),
    onLock: vi.fn(),
    onEnd: vi.fn(),
    onLeave: vi.fn(),
    ...over,
  };
  render(<Controls {...props} />);
  return props;
}

const button = (name: string) => screen.getByRole("button", { name });

describe("Controls", () => {
  it("keeps the order and names the shortcuts", () => {
    mount({ agents: 0, thread: "closed" });
    const names = screen
      .getAllByRole("button")
      .map((b) => b.getAttribute("aria-label") ?? b.textContent);
    expect(names).toEqual([
      "Mute (Ctrl+Shift+Space)",
      "Microphone and speaker",
      "Turn on your camera",
      "Camera",
      "Share your screen",
      "Reactions",
      "Invite people",
      "Add an agent",
      "The huddle's thread",
      "Leave",
    ]);
    expect(button("Leave")).toHaveAttribute("title", "Leave the huddle (Ctrl+Shift+H)");
  });

  it.each<[string, Partial<MediaView>, string, boolean]>([
    ["camera before the media is live", { phase: "connecting" }, "Turn on your camera", true],
    ["screen before the media is live", { phase: "connecting" }, "Share your screen", true],
    [
      "camera still off-able while reconnecting",
      { phase: "reconnecting", cameraOn: true },
      "Turn off your camera",
      false,
    ],
    [
      "own screen still stoppable",
      { phase: "reconnecting", sharing: true },
      "Stop sharing your screen",
      false,
    ],
    [
      "camera not allowed",
      { allowed: { camera: false, screen: true, reactions: true } },
      CAMERA_NEEDS_SERVER,
      true,
    ],
    [
      "screen not allowed",
      { allowed: { camera: true, screen: false, reactions: true } },
      SCREEN_NEEDS_SERVER,
      true,
    ],
    [
      "reactions not allowed",
      { allowed: { camera: true, screen: true, reactions: false } },
      REACTIONS_NEED_SERVER,
      true,
    ],
    ["reactions before live", { phase: "connecting" }, "Reactions", true],
    [
      "a third screen while two are shared",
      { videos: [remoteScreen("a"), remoteScreen("b")] },
      "Two people are sharing already",
      true,
    ],
    [
      "the user's own screen while two others share",
      { sharing: true, videos: [remoteScreen("a"), remoteScreen("b")] },
      "Stop sharing your screen",
      false,
    ],
    ["one other screen", { videos: [remoteScreen("a")] }, "Share your screen", false],
  ])("%s", (_, view, label, disabled) => {
    mount({ view: { ...live, ...view } });
    if (disabled) expect(button(label)).toBeDisabled();
    else expect(button(label)).toBeEnabled();
  });

  it.each<[Partial<ControlsProps>, string, boolean]>([
    [{ agents: 1 }, "An agent is in this huddle: add another", false],
    [{ agents: 3 }, "3 agents are in this huddle", false],
    [{ thread: "open" }, "Hide the huddle's thread", false],
    [{ thread: "members-only" }, THREAD_MEMBERS_ONLY, true],
    [{ view: { ...live, muted: true } }, "Unmute (Ctrl+Shift+Space)", false],
  ])("labels %o as %s", (over, label, disabled) => {
    mount(over);
    if (disabled) expect(button(label)).toBeDisabled();
    else expect(button(label)).toBeEnabled();
  });

  it("hides the screen button where the screen can't be captured, and the thread without one", () => {
    mount({ screenCapture: false, thread: "hidden" });
    expect(screen.queryByRole("button", { name: /screen/ })).toBeNull();
    expect(screen.queryByRole("button", { name: /thread/ })).toBeNull();
  });

  it("opens the invite dialog on the right tab", () => {
    const props = mount({ agents: 0 });
    fireEvent.click(button("Invite people"));
    fireEvent.click(button("Add an agent"));
    expect(vi.mocked(props.onInvite).mock.calls).toEqual([["people"], ["agents"]]);
  });

  it("sends one of the eight emoji and closes the pop-over", () => {
    const props = mount();
    fireEvent.click(button("Reactions"));
    expect(screen.getAllByRole("menuitem")).toHaveLength(8);
    fireEvent.click(screen.getByRole("menuitem", { name: "Send 🎉" }));
    expect(props.react).toHaveBeenCalledWith("🎉");
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("shows in More only the entries given", () => {
    const props = mount({
      more: { goTo: "#design", link: { open: false }, lock: { locked: true }, end: false },
    });
    fireEvent.click(button("More"));
    const items = screen.getAllByRole("menuitem").map((item) => item.textContent);
    expect(items).toEqual([
      "Go to #design",
      "Copy the huddle's linkinvitees only",
      "Unlock the huddle",
    ]);
    fireEvent.click(screen.getByRole("menuitem", { name: "Unlock the huddle" }));
    expect(props.onLock).toHaveBeenCalledWith(false);
  });

  it("has no More without entries", () => {
    mount({ more: { goTo: null, link: null, lock: null, end: false } });
    expect(screen.queryByRole("button", { name: "More" })).toBeNull();
  });
});

describe("device menu", () => {
  const openSound = async () => {
    fireEvent.click(button("Microphone and speaker"));
    await act(async () => {});
  };

  it("reads the lists on open, switches and re-reads on a pick", async () => {
    const props = mount();
    const media = props.media as ReturnType<typeof devicesFake>;
    await openSound();
    expect(media.devices.mock.calls.map((c) => c[0])).toEqual(["audioinput", "audiooutput"]);
    fireEvent.click(button("Speaker"));
    fireEvent.click(screen.getByRole("option", { name: "audiooutput two" }));
    await act(async () => {});
    expect(media.useDevice).toHaveBeenCalledWith("audiooutput", "audiooutput-2");
    expect(media.devices).toHaveBeenCalledTimes(4);
  });

  it("offers the hint instead of a speaker where the output can't be chosen", async () => {
    mount({ outputChoice: false });
    await openSound();
    expect(screen.queryByRole("button", { name: "Speaker" })).toBeNull();
    expect(screen.getByText(OUTPUT_HINT)).toBeInTheDocument();
  });

  it("keeps the join-muted choice", async () => {
    localStorage.clear();
    mount();
    await openSound();
    const toggle = screen.getByRole("switch", { name: "Join huddles with my microphone off" });
    expect(toggle).not.toBeChecked();
    fireEvent.click(toggle);
    expect(localStorage.getItem("pellmora.huddles.joinMuted.v1")).toContain("on");
  });

  it("closes on Escape before anyone else hears it, but leaves an open select's Escape to it", async () => {
    const outer = vi.fn();
    window.addEventListener("keydown", outer);
    mount();
    await openSound();
    fireEvent.click(button("Microphone"));
    expect(screen.getByRole("listbox")).toBeInTheDocument();
    fireEvent.keyDown(screen.getByRole("listbox"), { key: "Escape" });
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(screen.getByRole("dialog", { name: "Microphone and speaker" })).toBeInTheDocument();

    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(outer).not.toHaveBeenCalled();
    window.removeEventListener("keydown", outer);
  });

  it("closes on a press outside, not on one in a select's menu", async () => {
    mount();
    await openSound();
    fireEvent.click(button("Microphone"));
    fireEvent.pointerDown(screen.getByRole("option", { name: "audioinput two" }));
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    fireEvent.pointerDown(button("Invite people"));
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
