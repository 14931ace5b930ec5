import { act, fireEvent, screen, within } from "@testing-library/react";
import { message } from "../../lib/live/testing";
import { onBus } from "../../shell/bus";
import { launch, renderRoom, type MountedRoom } from "../testing";
import { PinnedAction } from "./PinnedPopover";
import { RoomMenuAction } from "./RoomMenu";

let mounted: MountedRoom | null = null;
afterEach(() => {
  vi.useRealTimers();
  mounted?.unmount();
  mounted?.fetch.restore();
  mounted = null;
});

const openDialog = vi.fn();
const menuAction = (room = launch) => (
  <RoomMenuAction conversation={room} compact={false} openDialog={openDialog} />
);
const openMenu = () => fireEvent.click(screen.getByRole("button", { name: "Room options" }));
const items = () => [
  ...screen
    .getByRole("menu")
    .querySelectorAll<HTMLElement>('[role="menuitem"], [role="menuitemradio"]'),
];

describe("the room options menu", () => {
  it("focuses the first item and wraps with Up and Down", async () => {
    mounted = await renderRoom(menuAction());
    openMenu();
    const all = items();
    expect(all.map((i) => i.textContent)).toEqual([
      "Room details…",
      "Edit name, topic & appearance…",
      "Search in this roomCtrl+F",
      "Copy link to room",
      "Archive room…",
      "Move to another workspace…",
      "Every message",
      "@mentions, agent replies and service updates",
      "Nothing",
      "Leave #launch",
    ]);
    expect(document.activeElement).toBe(all[0]);
    fireEvent.keyDown(all[0]!, { key: "ArrowUp" });
    expect(document.activeElement).toBe(all[9]);
    fireEvent.keyDown(all[9]!, { key: "ArrowDown" });
    expect(document.activeElement).toBe(all[0]);
    fireEvent.keyDown(all[0]!, { key: "ArrowDown" });
    expect(document.activeElement).toBe(all[1]);
    expect(screen.getByRole("menuitemradio", { name: /@mentions/ })).toHaveAttribute(
      "aria-checked",
      "true",
    );
  });

  it("closes on Escape and on a press outside", async () => {
    mounted = await renderRoom(menuAction());
    openMenu();
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Room options" }));
    openMenu();
    fireEvent.pointerDown(document.body);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("keeps one header pop-over open at a time", async () => {
    mounted = await renderRoom(
      <>
        <PinnedAction conversation={launch} compact={false} openDialog={openDialog} />
        {menuAction()}
      </>,
      { routes: { "GET /api/rooms/r-1/pins": { json: [] } } },
    );
    fireEvent.click(screen.getByRole("button", { name: "Pinned (2)" }));
    expect(await screen.findByText("Nothing pinned yet.")).toBeInTheDocument();
    // A click without a pointer press (as a keyboard gives): only the opening closes the other.
    openMenu();
    expect(screen.getByRole("menu")).toBeInTheDocument();
    expect(screen.queryByText("Nothing pinned yet.")).toBeNull();
  });

  it("arms Leave for 4 s, then leaves on the second press", async () => {
    mounted = await renderRoom(menuAction({ ...launch, private: true }), {
      routes: { "POST /api/rooms/r-1/leave": { json: {} } },
    });
    openMenu();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    fireEvent.click(screen.getByRole("menuitem", { name: "Leave #launch" }));
    expect(
      screen.getByRole("menuitem", { name: /Leave; someone has to add you back/ }),
    ).toBeVisible();
    act(() => vi.advanceTimersByTime(4000));
    const leave = screen.getByRole("menuitem", { name: "Leave #launch" });
    fireEvent.click(leave);
    fireEvent.click(screen.getByRole("menuitem", { name: /Leave; someone/ }));
    vi.useRealTimers();
    expect(await screen.findByText("You left #launch")).toBeInTheDocument();
    expect(mounted.asked()).toEqual(["POST /api/rooms/r-1/leave"]);
  });

  it("copies the room's link, and says when it couldn't", async () => {
    const copy = vi.fn(async () => true);
    mounted = await renderRoom(menuAction(), { copy });
    openMenu();
    fireEvent.click(screen.getByRole("menuitem", { name: "Copy link to room" }));
    expect(await screen.findByText("Link copied")).toBeInTheDocument();
    expect(copy).toHaveBeenCalledWith(
      "pellmora://open?server=https%3A%2F%2Fteam.example.com&room=r-1",
    );
    copy.mockRejectedValueOnce(new Error("denied"));
    openMenu();
    fireEvent.click(screen.getByRole("menuitem", { name: "Copy link to room" }));
    expect(await screen.findByText("Couldn't copy the link.")).toBeInTheDocument();
  });

  it("sets what to be notified about and toasts it", async () => {
    mounted = await renderRoom(menuAction(), {
      routes: { "PUT /api/rooms/r-1/notify": { json: { ...launch, notify: "off" } } },
    });
    openMenu();
    fireEvent.click(screen.getByRole("menuitemradio", { name: "Nothing" }));
    expect(await screen.findByText("Muted #launch")).toBeInTheDocument();
    expect(mounted.fetch.requests.at(-1)?.body).toEqual({ notify: "off" });
  });

  it("opens the view's dialogs and sends search to the shell", async () => {
    mounted = await renderRoom(menuAction());
    const searched: unknown[] = [];
    const stop = onBus("pellmora:open-search", (d) => searched.push(d));
    openMenu();
    fireEvent.click(screen.getByRole("menuitem", { name: "Room details…" }));
    expect(openDialog).toHaveBeenLastCalledWith({ kind: "roomDetails" });
    openMenu();
    fireEvent.click(screen.getByRole("menuitem", { name: /Search in this room/ }));
    expect(searched).toEqual([{ query: "", roomId: "r-1" }]);
    stop();
  });
});

describe("the pinned pop-over", () => {
  const pinned = message({
    id: "m-1",
    roomId: "r-1",
    authorMemberId: "m-rina",
    body: "Ship **Friday**",
  });
  const reply = message({
    id: "m-2",
    roomId: "r-1",
    parentId: "m-0",
    authorMemberId: "m-me",
    body: "In a thread",
  });
  const entries = [
    { messageId: "m-1", message: pinned, pinnedBy: "m-me", pinnedAt: "2026-01-02T09:00:00Z" },
    { messageId: "m-2", message: reply, pinnedBy: "m-rina", pinnedAt: "2026-01-01T09:00:00Z" },
  ];
  const pinnedAction = (
    <PinnedAction conversation={launch} compact={false} openDialog={openDialog} />
  );

  it("loads the pins once per room, shows rows, and jumps to a reply in its thread", async () => {
    mounted = await renderRoom(pinnedAction, {
      routes: { "GET /api/rooms/r-1/pins": { json: entries } },
    });
    const button = screen.getByRole("button", { name: "Pinned (2)" });
    fireEvent.click(button);
    const panel = await screen.findByRole("region", { name: "Pinned in #launch" });
    expect(within(panel).getByText("2 messages · newest first")).toBeInTheDocument();
    expect(within(panel).getByText("Ship Friday")).toBeInTheDocument();
    expect(within(panel).getByText("Rina Solberg")).toBeInTheDocument();
    fireEvent.click(button);
    fireEvent.click(button);
    await screen.findByRole("region", { name: "Pinned in #launch" });
    expect(mounted.asked()).toEqual(["GET /api/rooms/r-1/pins"]);

    const jumps: unknown[] = [];
    const stop = onBus("pellmora:jump", (d) => jumps.push(d));
    fireEvent.click(screen.getAllByRole("button", { name: "Jump" })[1]!);
    stop();
    expect(jumps).toEqual([{ roomId: "r-1", messageId: "m-2", parentId: "m-0" }]);
    expect(screen.queryByRole("region", { name: "Pinned in #launch" })).toBeNull();
  });

  it("unpins, and toasts the server's message when that fails", async () => {
    mounted = await renderRoom(pinnedAction, {
      routes: {
        "GET /api/rooms/r-1/pins": { json: entries },
        "DELETE /api/messages/m-1/pin": { json: {} },
        "DELETE /api/messages/m-2/pin": { status: 403, json: { error: "You can't unpin here." } },
      },
    });
    fireEvent.click(screen.getByRole("button", { name: "Pinned (2)" }));
    const unpins = await screen.findAllByRole("button", { name: "Unpin" });
    fireEvent.click(unpins[0]!);
    expect(await screen.findByText("Unpinned")).toBeInTheDocument();
    fireEvent.click(unpins[1]!);
    expect(await screen.findByText("You can't unpin here.")).toBeInTheDocument();
  });

  it("says how to pin when nothing is pinned", async () => {
    mounted = await renderRoom(
      <PinnedAction
        conversation={{ ...launch, pinCount: 0 }}
        compact={false}
        openDialog={openDialog}
      />,
      { routes: { "GET /api/rooms/r-1/pins": { json: [] } } },
    );
    fireEvent.click(screen.getByRole("button", { name: "Pinned" }));
    expect(await screen.findByText("Nothing pinned yet.")).toBeInTheDocument();
    expect(
      screen.getByText(/and choose Pin\. Pins are shared with everyone in the room\./),
    ).toBeInTheDocument();
  });
});
