import { act, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { member } from "../../../lib/live/testing";
import { ME, OTHER, mountInWorkspace, restoreFetch } from "../../../messages/actions/testWorkspace";
import { AgentCard } from "./AgentCard";
import type { TodoDetail, TodoRecord } from "./model";
import { fakeTodos } from "./testing";

const ROBO = member({
  id: "a-robo",
  kind: "agent",
  handle: "robo",
  displayName: "Robo",
  agent: { ownerMemberId: ME.id },
});

const todo = (over: Partial<TodoRecord>): TodoRecord => ({
  id: "t1",
  title: "Tidy the docs",
  status: "open",
  ownerId: ME.id,
  ...over,
});
const detailOf = (t: TodoRecord, over: Partial<TodoDetail> = {}): TodoDetail => ({
  todo: t,
  events: [],
  subtasks: [],
  runs: [],
  evidence: [],
  attempts: [],
  ...over,
});

afterEach(restoreFetch);

async function mount(detail: TodoDetail) {
  const store = fakeTodos([detail.todo], ME.id);
  const onDetail = vi.fn();
  await mountInWorkspace(
    <store.Provider>
      <AgentCard detail={detail} onDetail={onDetail} reload={() => {}} onOpen={() => {}} />
    </store.Provider>,
    { members: [ME, OTHER, ROBO] },
  );
  await act(async () => {});
  return { store, onDetail };
}

describe("AgentCard", () => {
  it("shows what a reviewed agent handed in, sends it back with feedback, or marks it done", async () => {
    const t = todo({
      agent: { memberId: ROBO.id, state: "review", finish: "review", report: "chat" },
    });
    const { store, onDetail } = await mount(
      detailOf(t, {
        evidence: [
          {
            id: "e2",
            createdAt: "2026-12-16T10:00:00Z",
            authorId: ROBO.id,
            summary: "Rewrote **two** pages",
          },
          { id: "e1", createdAt: "2026-12-15T10:00:00Z", authorId: ROBO.id, summary: "Older" },
        ],
      }),
    );
    expect(screen.getByText("Ready for review")).toBeTruthy();
    expect(screen.getByText("You review it", { exact: false })).toBeTruthy();
    expect(screen.getByText("Handed in")).toBeTruthy();
    expect(screen.getByText("two").tagName).toBe("STRONG");
    expect(screen.queryByText("Older")).toBeNull();

    const send = screen.getByRole("button", { name: "Send back" });
    expect((send as HTMLButtonElement).disabled).toBe(true);
    const answer = detailOf(t);
    store.api.sendBack = vi.fn(async () => answer);
    const box = screen.getByRole("textbox", { name: "Feedback" });
    expect(box.getAttribute("placeholder")).toBe("What should Robo change?");
    await userEvent.type(box, "Shorter, please{Control>}{Enter}{/Control}");
    expect(store.api.sendBack).toHaveBeenCalledWith("t1", "Shorter, please");
    expect(onDetail).toHaveBeenCalledWith(answer);
    expect(screen.getByText("Sent back")).toBeTruthy();
    expect((box as HTMLTextAreaElement).value).toBe("");

    await userEvent.click(screen.getByRole("button", { name: "Mark done" }));
    expect(store.api.update).toHaveBeenCalledWith("t1", { status: "done" });
    expect(screen.getByText("Marked done")).toBeTruthy();
  });

  it("says what a blocked agent needs", async () => {
    await mount(
      detailOf(
        todo({
          agent: { memberId: ROBO.id, state: "blocked", blocker: "No *access*", needs: "the key" },
        }),
      ),
    );
    expect(screen.getByText("Blocked", { selector: "strong" })).toBeTruthy();
    expect(screen.getByText("access").tagName).toBe("EM");
    expect(screen.getByText("Needs from you: the key")).toBeTruthy();
    expect(screen.getByRole("textbox", { name: "Feedback" }).getAttribute("placeholder")).toBe(
      "Answer Robo, then send it back",
    );
  });

  it("approves a split only once every sub-task has a title and an agent", async () => {
    const t = todo({
      agent: { memberId: ROBO.id, state: "plan" },
      plan: { items: [{ title: "Part one", agentId: null }], note: null },
    });
    const { store } = await mount(detailOf(t));
    expect(screen.getByText("Robo proposes splitting it into 1 sub-task")).toBeTruthy();
    const approve = screen.getByRole("button", { name: "Approve plan" });
    expect((approve as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText("Each sub-task needs a title and an agent.")).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Sub-task 1 agent" }));
    await userEvent.click(screen.getByRole("option", { name: "Robo" }));
    store.api.approvePlan = vi.fn(async () => detailOf(t));
    await userEvent.click(approve);
    expect(store.api.approvePlan).toHaveBeenCalledWith("t1", [
      { title: "Part one", notes: "", agentId: ROBO.id },
    ]);
    expect(screen.getByText("Plan approved: the sub-tasks are on their way")).toBeTruthy();
  });

  it("offers a hand-off on an open to-do without agent", async () => {
    await mount(detailOf(todo({})));
    await userEvent.click(screen.getByRole("button", { name: "Hand off" }));
    expect(screen.getByRole("radio", { name: /private chat with Robo/ })).toBeTruthy();
  });

  it("shows nothing for a done to-do without agent or sub-tasks", async () => {
    await mount(detailOf(todo({ status: "done" })));
    expect(document.querySelector(".td-agent")).toBeNull();
  });
});
