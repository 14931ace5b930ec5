import { act, fireEvent, screen, within } from "@testing-library/react";
import { conversation } from "../../lib/live/testing";
import type { Conversation } from "../../lib/live";
import { ArchivedConversationsDialog, archivedLine } from "./ArchivedConversationsDialog";
import { DmActions } from "./DmActions";
import { asked, renderDms } from "./testing";

const group = conversation({
  id: "d-g",
  kind: "dm",
  memberIds: ["m-me", "m-rina", "m-tomas"],
  createdBy: "m-me",
  agents: [{ memberId: "a-scout" }],
});

let unmount: (() => void) | null = null;
afterEach(() => {
  unmount?.();
  unmount = null;
  vi.useRealTimers();
});

async function mount(c: Conversation, features = ["dm-archive", "guidelines"], routes = {}) {
  const mounted = await renderDms(
    <DmActions conversation={c} compact={false} openDialog={() => {}} />,
    { conversations: [c], features, routes },
  );
  unmount = mounted.unmount;
  return mounted;
}

const toast = () => document.querySelector(".pm-toast__message")?.textContent;

describe("the direct-message header", () => {
  it("offers bring in, remove, the guideline and, to the group's creator, its options", async () => {
    await mount(group);
    for (const name of [
      "Bring in an agent",
      "Remove an agent",
      "Write a guideline for agents",
      "Conversation options",
    ]) {
      expect(screen.getByRole("button", { name })).toBeVisible();
    }
    unmount!();
    await mount({ ...group, guideline: "Be brief.", agents: [] }, ["guidelines"]);
    expect(screen.getByRole("button", { name: "Guideline for agents" })).toBeVisible();
    expect(screen.queryByRole("button", { name: "Remove an agent" })).toBeNull();
    // Without "dm-archive" there is no options menu.
    expect(screen.queryByRole("button", { name: "Conversation options" })).toBeNull();
  });

  it.each([
    ["someone else's group", { ...group, createdBy: "m-rina" }],
    ["a person-to-person conversation", { ...group, memberIds: ["m-me", "m-rina"] }],
  ])("has no options menu in %s", async (_, c) => {
    await mount(c);
    expect(screen.getByRole("button", { name: "Bring in an agent" })).toBeVisible();
    expect(screen.queryByRole("button", { name: "Conversation options" })).toBeNull();
  });

  it("removes an agent", async () => {
    const { fetch } = await mount(group, [], {
      "DELETE /api/dms/d-g/agents/a-scout": { json: { ...group, agents: [] } },
    });
    fireEvent.click(screen.getByRole("button", { name: "Remove an agent" }));
    const menu = screen.getByRole("menu", { name: "Remove from conversation" });
    fireEvent.click(within(menu).getByRole("menuitem", { name: "Scout" }));
    await act(async () => {});
    expect(asked(fetch)).toEqual([{ call: "DELETE /api/dms/d-g/agents/a-scout", body: undefined }]);
    expect(toast()).toBe("Scout left. It keeps nothing from this conversation.");
  });

  it("archives the group", async () => {
    const { fetch } = await mount(group, undefined, { "POST /api/dms/d-g/archive": { json: {} } });
    fireEvent.click(screen.getByRole("button", { name: "Conversation options" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "Archive conversation" }));
    await act(async () => {});
    expect(asked(fetch)).toEqual([{ call: "POST /api/dms/d-g/archive", body: {} }]);
    expect(toast()).toBe("Archived Rina and Tomás. Restore it from Direct messages › Archived.");
  });

  it("deletes only on a second click within four seconds", async () => {
    const { fetch } = await mount(group, undefined, { "DELETE /api/dms/d-g": { json: {} } });
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    fireEvent.click(screen.getByRole("button", { name: "Conversation options" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "Delete conversation" }));
    expect(
      screen.getByRole("menuitem", { name: "Delete for everyone, with its files" }),
    ).toBeVisible();
    act(() => vi.advanceTimersByTime(4000));
    fireEvent.click(screen.getByRole("menuitem", { name: "Delete conversation" }));
    act(() => vi.advanceTimersByTime(3900));
    fireEvent.click(screen.getByRole("menuitem", { name: "Delete for everyone, with its files" }));
    await act(async () => {});
    expect(asked(fetch)).toEqual([{ call: "DELETE /api/dms/d-g", body: undefined }]);
    expect(toast()).toBe("Deleted Rina and Tomás for everyone.");
  });
});

describe("archived conversations", () => {
  const mine = { ...group, archivedAt: "2026-03-02T10:00:00Z" };
  const theirs = conversation({
    id: "d-t",
    kind: "dm",
    memberIds: ["m-me", "m-rina", "m-ada"],
    createdBy: "m-rina",
    archivedAt: "2026-03-01T10:00:00Z",
  });

  it("lets the creator restore or delete, and tells others who can", async () => {
    const { fetch } = await renderDms(<ArchivedConversationsDialog onClose={() => {}} />, {
      routes: {
        "GET /api/dms/archived": { json: [mine, theirs] },
        "POST /api/dms/d-g/restore": { json: { ...mine, archivedAt: null } },
        "DELETE /api/dms/d-g": { json: {} },
      },
    });
    const rows = screen.getAllByRole("listitem");
    expect(rows).toHaveLength(2);
    expect(rows[1]).toHaveTextContent(/Rina and Ada/);
    expect(rows[1]).toHaveTextContent(/ · only Rina Solberg can restore it$/);
    expect(within(rows[1]!).queryByRole("button")).toBeNull();

    fireEvent.click(within(rows[0]!).getByRole("button", { name: "Delete" }));
    expect(within(rows[0]!).getByRole("button", { name: "Delete for everyone" })).toBeVisible();
    fireEvent.click(within(rows[0]!).getByRole("button", { name: "Restore" }));
    await act(async () => {});
    expect(asked(fetch)).toEqual([{ call: "POST /api/dms/d-g/restore", body: {} }]);
    expect(toast()).toBe("Restored Rina and Tomás for everyone in it.");
    expect(screen.getAllByRole("listitem")).toHaveLength(1);
  });

  it("words the day it was archived", () => {
    const now = new Date(2026, 2, 2, 15, 0);
    expect(archivedLine(new Date(2026, 2, 2, 9, 5).toISOString(), now)).toBe(
      "Archived today, 9:05 AM",
    );
    expect(archivedLine(new Date(2026, 1, 20, 9, 5).toISOString(), now)).toBe("Archived Feb 20");
  });
});
