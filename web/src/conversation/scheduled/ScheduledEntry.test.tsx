import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { conversation } from "../../lib/live/testing";
import { setStorageForTests } from "../../lib/prefs/storage";
import { memoryStorage } from "../../lib/prefs/testing";
import { sendBus } from "../../shell/bus";
import { ROOM, mountInWorkspace, restoreFetch } from "../../messages/actions/testWorkspace";
import type { FakeReply } from "../../lib/api/testing";
import { ScheduledDialog, ScheduledEntry } from "./ScheduledEntry";
import type { ScheduledMessage } from "./list";

// The dialog is a chunk of its own; fetched first, it opens in the click's render.
beforeAll(async () => {
  await ScheduledDialog.preload();
});
beforeEach(() => setStorageForTests(memoryStorage(new Map())));
afterEach(() => {
  restoreFetch();
  setStorageForTests(null);
});

vi.setConfig({ testTimeout: 15_000 });

const GONE_ROOM = "r-gone";
const DM = conversation({ id: "d-1", kind: "dm", memberIds: ["m-me", "m-other"] });

const item = (fields: Partial<ScheduledMessage> & { id: string }): ScheduledMessage => ({
  roomId: ROOM.id,
  parentId: null,
  body: "Standup notes **today**",
  sendAt: "2030-01-02T09:00:00Z",
  status: "scheduled",
  error: null,
  ...fields,
});

async function mount(list: FakeReply, routes: Record<string, FakeReply> = {}) {
  const open = vi.fn();
  const mounted = await mountInWorkspace(
    <ScheduledEntry rail={false} onOpenConversation={open} />,
    {
      conversations: [ROOM, DM],
      routes: { "GET /api/scheduled": list, ...routes },
    },
  );
  act(() => mounted.sockets.last().connect());
  const push = (s: ScheduledMessage) =>
    act(() => mounted.sockets.last().frame({ type: "scheduled.changed", scheduled: s }));
  return { ...mounted, open, push };
}

const entry = () => screen.queryByRole("button", { name: /^Scheduled/ });
const dialog = () => screen.getByRole("dialog", { name: "Scheduled messages" });
const toast = () => screen.getByRole("status");
const alert = () => screen.getByRole("alert");

describe("the sidebar's scheduled entry", () => {
  it("is absent while nothing is scheduled, and counts the list once there is", async () => {
    const { push } = await mount({ json: [] });
    expect(entry()).toBeNull();
    push(item({ id: "s-1" }));
    push(item({ id: "s-2", sendAt: "2030-01-01T09:00:00Z" }));
    expect(entry()?.textContent).toContain("2");
    expect(entry()?.title).toBe("Scheduled messages");
    push(item({ id: "s-1", status: "failed", error: "The room is archived." }));
    expect(entry()?.title).toBe("Scheduled messages: one didn't send");
    push(item({ id: "s-2", status: "sent" }));
    expect(entry()?.textContent).toContain("1");
  });

  it("applies events that arrive while the list loads over the answer", async () => {
    let answer!: (reply: FakeReply) => void;
    const { push } = await mount(() => new Promise<FakeReply>((resolve) => (answer = resolve)));
    push(item({ id: "s-1", status: "sent" }));
    push(item({ id: "s-3", body: "Third", sendAt: "2030-01-01T09:00:00Z" }));
    await act(async () =>
      answer({ json: [item({ id: "s-1", body: "First" }), item({ id: "s-2", body: "Second" })] }),
    );
    fireEvent.click(entry()!);
    const rows = within(dialog()).getAllByRole("listitem");
    expect(rows.map((r) => r.querySelector(".pm-scheduled__body")?.textContent)).toEqual([
      "Third",
      "Second",
    ]);
  });

  it("opens on pellmora:open-scheduled, and says so when nothing is scheduled", async () => {
    await mount({ json: [] });
    act(() => sendBus("pellmora:open-scheduled"));
    expect(
      within(dialog()).getByText(
        "Nothing scheduled. Use the arrow next to Send to send a message later.",
      ),
    ).toBeTruthy();
  });
});

describe("the scheduled messages dialog", () => {
  async function openWith(items: ScheduledMessage[], routes: Record<string, FakeReply> = {}) {
    const mounted = await mount({ json: items }, routes);
    await waitFor(() => expect(entry()).not.toBeNull());
    fireEvent.click(entry()!);
    return mounted;
  }
  const row = (n = 0) => within(dialog()).getAllByRole("listitem")[n]!;

  it("shows where, when and a plain excerpt, and a failure's reason", async () => {
    await openWith([
      item({ id: "s-1", parentId: "m-root" }),
      item({ id: "s-2", roomId: DM.id, status: "sending", sendAt: "2030-01-03T09:00:00Z" }),
      item({
        id: "s-3",
        roomId: GONE_ROOM,
        status: "failed",
        error: "You're no longer in it.",
        sendAt: "2030-01-04T09:00:00Z",
      }),
    ]);
    expect(row(0).textContent).toContain("#general · in a thread");
    expect(row(0).textContent).toContain("Standup notes today");
    expect(row(0).textContent).not.toContain("**");
    expect(row(1).textContent).toContain("Sending…");
    expect(row(2).textContent).toContain("A conversation you're no longer in");
    expect(row(2).textContent).toContain("Didn't send");
    expect(row(2).textContent).toContain("You're no longer in it.");
    // Nothing can be done to one that is sending.
    for (const name of ["Edit", "Reschedule", "Send now", "Cancel"]) {
      expect(within(row(1)).getByRole<HTMLButtonElement>("button", { name }).disabled).toBe(true);
    }
  });

  it("edits the text in place and saves it", async () => {
    const { fetch } = await openWith([item({ id: "s-1" })], {
      "PATCH /api/scheduled/s-1": (req) => ({
        json: item({ id: "s-1", body: (req.body as { body: string }).body }),
      }),
    });
    fireEvent.click(within(row()).getByRole("button", { name: "Edit" }));
    const field = within(row()).getByRole<HTMLTextAreaElement>("textbox", { name: "Message" });
    expect(field.rows).toBe(4);
    fireEvent.change(field, { target: { value: "   " } });
    expect(within(row()).getByRole<HTMLButtonElement>("button", { name: "Save" }).disabled).toBe(
      true,
    );
    fireEvent.change(field, { target: { value: "New words" } });
    fireEvent.click(within(row()).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(toast().textContent).toContain("Saved"));
    expect(fetch.requests.find((r) => r.method === "PATCH")?.body).toEqual({ body: "New words" });
    expect(row().textContent).toContain("New words");
  });

  it("reschedules through the schedule pop-over", async () => {
    const { fetch } = await openWith([item({ id: "s-1" })], {
      "PATCH /api/scheduled/s-1": (req) => ({
        json: item({ id: "s-1", sendAt: (req.body as { sendAt: string }).sendAt }),
      }),
    });
    fireEvent.click(within(row()).getByRole("button", { name: "Reschedule" }));
    const popover = screen.getByRole("dialog", { name: "Reschedule" });
    fireEvent.click(within(popover).getByRole("button", { name: /In 30 minutes/ }));
    await waitFor(() =>
      expect(toast().textContent).toMatch(/^Rescheduled for (today|tomorrow) at /),
    );
    const sent = fetch.requests.find((r) => r.method === "PATCH")?.body as { sendAt: string };
    expect(sent.sendAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:00\.000Z$/);
    expect(screen.queryByRole("dialog", { name: "Reschedule" })).toBeNull();
  });

  it("sends one now and cancels one after the confirming step", async () => {
    const { fetch } = await openWith(
      [item({ id: "s-1" }), item({ id: "s-2", sendAt: "2030-01-05T09:00:00Z" })],
      {
        "POST /api/scheduled/s-1/send": { json: {} },
        "DELETE /api/scheduled/s-2": { json: {} },
      },
    );
    fireEvent.click(within(row(0)).getByRole("button", { name: "Send now" }));
    await waitFor(() => expect(toast().textContent).toContain("Sent"));
    expect(within(dialog()).getAllByRole("listitem")).toHaveLength(1);
    fireEvent.click(within(row()).getByRole("button", { name: "Cancel" }));
    expect(fetch.requests.some((r) => r.method === "DELETE")).toBe(false);
    fireEvent.click(within(row()).getByRole("button", { name: "Cancel it" }));
    await waitFor(() => expect(toast().textContent).toContain("Cancelled"));
    expect(within(dialog()).queryAllByRole("listitem")).toHaveLength(0);
  });

  it("shows the server's message when an action fails, and keeps the item", async () => {
    await openWith([item({ id: "s-1" })], {
      "POST /api/scheduled/s-1/send": { status: 409, json: { error: "It is already sending." } },
    });
    fireEvent.click(within(row()).getByRole("button", { name: "Send now" }));
    await waitFor(() => expect(alert().textContent).toContain("It is already sending."));
    expect(within(dialog()).getAllByRole("listitem")).toHaveLength(1);
    expect(
      within(row()).getByRole<HTMLButtonElement>("button", { name: "Send now" }).disabled,
    ).toBe(false);
  });

  it("opens the place and closes when the place is clicked", async () => {
    const { open } = await openWith([item({ id: "s-1", roomId: DM.id })]);
    fireEvent.click(within(row()).getByRole("button", { name: "Tomás" }));
    expect(open).toHaveBeenCalledWith(DM.id);
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
