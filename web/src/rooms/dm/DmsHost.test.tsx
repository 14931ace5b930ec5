import { act, fireEvent, screen } from "@testing-library/react";
import { conversation } from "../../lib/live/testing";
import { sendBus } from "../../shell/bus";
import { DmsHost, dmSlots } from "./slots";
import { asked, renderDms } from "./testing";

const room = conversation({
  id: "r-1",
  name: "launch",
  private: true,
  memberIds: ["m-me", "m-rina"],
});

let unmount: (() => void) | null = null;
afterEach(() => {
  unmount?.();
  unmount = null;
});

async function mount(routes = {}) {
  const mounted = await renderDms(<DmsHost />, { conversations: [room], routes });
  unmount = mounted.unmount;
  return mounted;
}

function check(text: string, parentId: string | null = null) {
  const briefs: string[] = [];
  const promise = Promise.resolve(
    dmSlots.privateRoomCheck!({
      conversation: room,
      text,
      parentId,
      bringIn: (brief) => briefs.push(brief),
    }),
  );
  let answer: boolean | undefined;
  const done = () =>
    act(async () => {
      answer = await promise;
    });
  return { briefs, answer: () => answer, done };
}

describe("the private-room prompt", () => {
  it("asks about an outsider and adds them before sending", async () => {
    const { fetch } = await mount({
      "POST /api/rooms/r-1/members": {
        json: { ...room, memberIds: ["m-me", "m-rina", "m-tomas"] },
      },
    });
    const run = check("@tomas can you look?");
    await act(async () => {});
    expect(screen.getByRole("dialog", { name: "Tomás isn't in #launch. Add them?" })).toBeVisible();
    expect(
      screen.getByText(
        "#launch is private: Tomás won't see this message or be notified unless added. Once added, they can read everything said here.",
      ),
    ).toBeVisible();
    expect(screen.getByRole("button", { name: "Add and send" })).toHaveFocus();
    fireEvent.click(screen.getByRole("button", { name: "Add and send" }));
    await run.done();
    expect(run.answer()).toBe(true);
    expect(asked(fetch)).toEqual([
      { call: "POST /api/rooms/r-1/members", body: { memberIds: ["m-tomas"] } },
    ]);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it.each([
    ["Cancel", false],
    ["Send without adding", true],
  ])("“%s” answers %s and adds nobody", async (button, sends) => {
    const { fetch } = await mount();
    const run = check("@tomas hi");
    await act(async () => {});
    fireEvent.click(screen.getByRole("button", { name: button }));
    await run.done();
    expect(run.answer()).toBe(sends);
    expect(asked(fetch)).toEqual([]);
  });

  it("keeps the message when adding fails, and says why", async () => {
    await mount({
      "POST /api/rooms/r-1/members": {
        status: 403,
        json: { error: "Only members can add people." },
      },
    });
    const run = check("@tomas hi");
    await act(async () => {});
    fireEvent.click(screen.getByRole("button", { name: "Add and send" }));
    await run.done();
    expect(run.answer()).toBe(false);
    expect(screen.getByRole("alert")).toHaveTextContent("Only members can add people.");
  });

  it("asks about people first, then brings the agent in instead of sending", async () => {
    await mount();
    const run = check("@tomas @scout price the backup");
    await act(async () => {});
    fireEvent.click(screen.getByRole("button", { name: "Send without adding" }));
    await run.done();
    expect(run.answer()).toBe(false);
    expect(run.briefs).toEqual(["@tomas @scout price the backup"]);
  });

  it("leaves the first send unsent when a second is asked about", async () => {
    await mount();
    const first = check("@tomas one");
    await act(async () => {});
    const second = check("@tomas two");
    await first.done();
    expect(first.answer()).toBe(false);
    fireEvent.click(screen.getByRole("button", { name: "Send without adding" }));
    await second.done();
    expect(second.answer()).toBe(true);
  });
});

describe("the host", () => {
  it("opens New message and Archived conversations from the bus", async () => {
    await mount({ "GET /api/dms/archived": { json: [] } });
    act(() => sendBus("pellmora:new-message"));
    // Each dialog is a chunk of its own, fetched when first opened.
    expect(await screen.findByRole("dialog", { name: "New message" })).toBeVisible();
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    act(() => sendBus("pellmora:archived-conversations"));
    await act(async () => {});
    expect(await screen.findByRole("dialog", { name: "Archived conversations" })).toBeVisible();
    expect(
      await screen.findByText(
        "No archived conversations. Whoever starts a group conversation can archive it from its ⋯ menu.",
      ),
    ).toBeVisible();
  });
});
