import { act, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { conversation, member } from "../../../lib/live/testing";
import {
  ME,
  OTHER,
  ROOM,
  mountInWorkspace,
  restoreFetch,
} from "../../../messages/actions/testWorkspace";
import { HandOffForm } from "./HandOffForm";
import type { TodoRecord } from "./model";
import { fakeTodos } from "./testing";

const mine = { ownerMemberId: ME.id };
const ADA = member({ id: "a-ada", kind: "agent", handle: "ada", displayName: "Ada", agent: mine });
const BEA = member({ id: "a-bea", kind: "agent", handle: "bea", displayName: "Bea", agent: mine });
const DM = conversation({ id: "dm-1", kind: "dm", memberIds: [ME.id, OTHER.id, BEA.id] });
const CHAT = conversation({ id: "chat-1", kind: "agent", memberIds: [ME.id, ADA.id] });
const HIDDEN = "r-hidden";

const todo = (source: TodoRecord["source"]): TodoRecord => ({
  id: "t1",
  title: "Sort out the invoices for the last quarter, all of them",
  status: "open",
  ownerId: ME.id,
  source,
});

afterEach(restoreFetch);

async function mount(t: TodoRecord) {
  const store = fakeTodos([t], ME.id);
  await mountInWorkspace(
    <store.Provider>
      <HandOffForm todo={t} onDone={() => {}} onCancel={() => {}} />
    </store.Provider>,
    { members: [ME, OTHER, ADA, BEA], conversations: [ROOM, DM, CHAT] },
  );
  await act(async () => {});
  return store;
}

const threadOption = () => screen.getByRole("radio", { name: /In the thread it came from/ });

describe("HandOffForm", () => {
  it.each<[string, TodoRecord["source"], string]>([
    ["no message", null, "It didn't come from a message."],
    [
      "a conversation the user can't see",
      { roomId: HIDDEN, messageId: "m" },
      "You're not in the conversation it came from.",
    ],
    ["an agent chat", { roomId: CHAT.id, messageId: "m" }, "It came from a private chat."],
    [
      "a direct message without the agent",
      { roomId: DM.id, messageId: "m" },
      "Ada isn't in that direct message.",
    ],
  ])("can't report in the thread: %s", async (_, source, reason) => {
    await mount(todo(source));
    expect((threadOption() as HTMLInputElement).disabled).toBe(true);
    expect(screen.getByText(reason)).toBeTruthy();
    expect(
      (screen.getByRole("radio", { name: /private chat with Ada/ }) as HTMLInputElement).checked,
    ).toBe(true);
  });

  it("offers the thread again when an agent of that direct message is chosen, and hands off", async () => {
    const store = await mount(todo({ roomId: DM.id, messageId: "m" }));
    await userEvent.click(screen.getByRole("button", { name: "Agent" }));
    await userEvent.click(screen.getByRole("option", { name: /^Bea/ }));
    expect((threadOption() as HTMLInputElement).disabled).toBe(false);
    expect(
      screen.getByText("It replies in the direct message, where everyone there can follow it."),
    ).toBeTruthy();
    expect(
      screen.getByText("A new conversation, “To-do: Sort out the invoices for the last quart”."),
    ).toBeTruthy();

    store.api.handOff = vi.fn(async () => ({ todo: todo(null), subtasks: [], events: [] }));
    await userEvent.click(threadOption());
    await userEvent.click(screen.getByRole("button", { name: "Hand off" }));
    expect(store.api.handOff).toHaveBeenCalledWith("t1", {
      agentId: BEA.id,
      instructions: undefined,
      report: "thread",
      finish: "review",
    });
    expect(screen.getByText("Handed to Bea")).toBeTruthy();
  });

  it("says so when no agent is shared", async () => {
    const store = fakeTodos([], ME.id);
    await mountInWorkspace(
      <store.Provider>
        <HandOffForm todo={todo(null)} onDone={() => {}} onCancel={() => {}} />
      </store.Provider>,
      { members: [ME, OTHER] },
    );
    expect(
      screen.getByText("No agents are shared with you yet. Create one in Settings › Agents."),
    ).toBeTruthy();
  });
});
