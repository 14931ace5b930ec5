import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { HuddleMedia } from "../media/HuddleMedia";
import { avatarHash } from "../../ui/avatar/hashes";
import { ME, mountHuddles, type FakeMedia } from "../window/testing";
import { DrawHub, bindHub } from "./hub";
import { PALETTE, WHITEBOARD } from "./model";
import { hubOf } from "./registry";
import { ScreenDrawing } from "./ScreenDrawing";
import { Whiteboard } from "./Whiteboard";
import { BRING_OUT, PUT_AWAY_SHORT, WhiteboardButton } from "./WhiteboardButton";

type Heard = (data: unknown, sender: string) => void;

/** The fake media with a data topic the test can speak on. */
function withData(media: FakeMedia): { hear: Heard } {
  const listeners = new Set<Heard>();
  Object.assign(media, {
    onData: (_topic: string, listener: Heard) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  });
  return { hear: (data, sender) => listeners.forEach((l) => l(data, sender)) };
}

const speakers: { hear: Heard }[] = [];
const extensions = {
  onMedia: (media: HuddleMedia) => {
    speakers.push(withData(media as unknown as FakeMedia));
    bindHub(media);
  },
};

beforeEach(() => {
  speakers.length = 0;
  // No drawing surface in the test document: views must still work without one.
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
});
afterEach(() => vi.restoreAllMocks());

async function joined(
  ui = (
    <>
      <WhiteboardButton />
      <Whiteboard />
    </>
  ),
) {
  const mounted = mountHuddles(ui, { extensions });
  await mounted.join();
  const media = mounted.medias[0]!;
  const hub = hubOf(media) as DrawHub;
  const sent = () => media.sendData.mock.calls.map((call) => call[1] as Record<string, unknown>);
  return { mounted, media, hub, sent, hear: speakers[0]!.hear };
}

describe("the whiteboard", () => {
  it("is brought out and put away for everyone from the button", async () => {
    const { sent } = await joined();
    expect(screen.queryByRole("region", { name: "Whiteboard" })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: BRING_OUT }));
    expect(screen.getByRole("region", { name: "Whiteboard" })).toBeInTheDocument();
    expect(
      screen.getByText("Draw here. Everyone in the huddle sees it as you draw."),
    ).toBeInTheDocument();
    expect(sent()).toContainEqual({ t: "board", open: true });
    await userEvent.click(screen.getByRole("button", { name: PUT_AWAY_SHORT }));
    expect(screen.queryByRole("region", { name: "Whiteboard" })).toBeNull();
    expect(sent()).toContainEqual({ t: "board", open: false });
  });

  it("names who brought it out and shows their strokes", async () => {
    const { hear } = await joined();
    act(() => hear({ t: "board", open: true }, "m-ana"));
    expect(screen.getByRole("heading", { name: "Whiteboard" })).toHaveAttribute(
      "title",
      "Ana brought out the whiteboard",
    );
    act(() =>
      hear({ t: "seg", b: "wb", id: "s1", c: 0, w: 48, at: 0, p: [1, 1], end: true }, "m-ana"),
    );
    expect(screen.queryByText(/Draw here/)).toBeNull();
  });

  it("lists the tools with their keys and picks them by key, not while typing", async () => {
    const { hub } = await joined();
    act(() => hub.setOpen(true));
    const rail = screen.getByRole("toolbar", { name: "Tools" });
    const titles = [...rail.querySelectorAll("button")].map((b) => b.title);
    expect(titles).toEqual([
      "Select (V): move or resize anything, Delete to remove it, double-click text to retype it",
      "Pen (P)",
      "Line (L). Hold Shift for straight, at 15° steps",
      "Arrow (A). Hold Shift for straight, at 15° steps",
      "Rectangle (R). Hold Shift for a square",
      "Ellipse (O). Hold Shift for a circle",
      "Text (T)",
      "Eraser (E)",
    ]);
    expect(screen.getByRole("button", { name: "Pen (P)" })).toHaveAttribute("aria-pressed", "true");
    await userEvent.keyboard("r");
    expect(screen.getByRole("button", { name: /^Rectangle/ })).toHaveAttribute(
      "aria-pressed",
      "true",
    );
    // Picking a colour goes back to the pen from the eraser.
    await userEvent.keyboard("e");
    await userEvent.click(screen.getByRole("button", { name: "Blue" }));
    expect(screen.getByRole("button", { name: "Pen (P)" })).toHaveAttribute("aria-pressed", "true");
  });

  it("types a text, commits it on Enter, undoes it with Ctrl+Z and cancels on Escape", async () => {
    const { hub, sent } = await joined();
    act(() => hub.setOpen(true));
    await userEvent.keyboard("t");
    const canvas = screen.getByRole("img", { name: "Whiteboard" });
    fireEvent.pointerDown(canvas, { button: 0, clientX: 0, clientY: 0 });
    const field = screen.getByRole("textbox", { name: "Text on the whiteboard" });
    // Tool keys typed into the field stay text.
    await userEvent.type(field, "Plan{Shift>}{Enter}{/Shift}v2{Enter}");
    expect(hub.strokes(WHITEBOARD).map((s) => s.text)).toEqual(["Plan\nv2"]);
    expect(sent()).toContainEqual(
      expect.objectContaining({ t: "seg", k: 5, s: "Plan\nv2", end: true }),
    );
    expect(screen.getByRole("button", { name: /^Text/ })).toHaveAttribute("aria-pressed", "true");
    await userEvent.keyboard("{Control>}z{/Control}");
    expect(hub.strokes(WHITEBOARD)).toEqual([]);
    fireEvent.pointerDown(canvas, { button: 0, clientX: 0, clientY: 0 });
    await userEvent.type(screen.getByRole("textbox"), "gone{Escape}");
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(hub.strokes(WHITEBOARD)).toEqual([]);
  });

  it("keeps a text still being typed when the board is put away", async () => {
    const { hub, hear } = await joined();
    act(() => hub.setOpen(true));
    await userEvent.keyboard("t");
    fireEvent.pointerDown(screen.getByRole("img", { name: "Whiteboard" }), { button: 0 });
    await userEvent.type(screen.getByRole("textbox"), "half a thought");
    act(() => hear({ t: "board", open: false }, "m-ana"));
    expect(hub.strokes(WHITEBOARD).map((s) => s.text)).toEqual(["half a thought"]);
  });

  it("tells plainly when the picture can't be drawn", async () => {
    const { hub } = await joined();
    act(() => hub.setOpen(true));
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() =>
      expect(screen.getByText("This app can't draw the picture.")).toBeInTheDocument(),
    );
  });

  it("offers no drawing tools while the huddle may not send data", async () => {
    const { hub, media } = await joined();
    act(() => media.set({ allowed: { camera: true, screen: true, reactions: false } }));
    expect(screen.getByRole("button", { name: BRING_OUT })).toBeDisabled();
    act(() => hub.receive({ t: "board", open: true }, "m-ana"));
    expect(screen.queryByRole("toolbar", { name: "Tools" })).toBeNull();
    expect(screen.getByText("Nothing on the whiteboard yet.")).toBeInTheDocument();
    // Putting it away stays possible.
    expect(screen.getByRole("button", { name: PUT_AWAY_SHORT })).toBeEnabled();
  });
});

describe("drawing on a shared screen", () => {
  it("starts with the member's pen colour, draws on one screen at a time and stops on Escape", async () => {
    await joined(
      <>
        <ScreenDrawing sid="TR_1" memberId="m-ana" local={false} />
        <ScreenDrawing sid="TR_2" memberId="m-ana" local={false} />
      </>,
    );
    const [first, second] = screen.getAllByRole("button", { name: "Draw" });
    expect(first).toHaveAttribute("title", "Draw on Ana's screen: marks fade after a few seconds");
    await userEvent.click(first!);
    expect(screen.getByRole("button", { name: "Done" })).toHaveAttribute(
      "title",
      "Stop drawing (Esc)",
    );
    const colour = PALETTE[1 + (Math.abs(avatarHash(ME)) % 6)]!.name;
    expect(screen.getByRole("button", { name: colour })).toHaveAttribute("aria-pressed", "true");
    await userEvent.click(second!);
    expect(screen.getAllByRole("button", { name: "Done" })).toHaveLength(1);
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("button", { name: "Done" })).toBeNull();
  });
});
