import { act, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { member } from "../../lib/live/testing";
import { ME, OTHER, mountInWorkspace, restoreFetch } from "../../messages/actions/testWorkspace";
import type { TodoDetail, TodoRecord } from "../todos/parts";
import { fakeTodos } from "../todos/parts/testing";
import { useApply } from "./apply";
import {
  PlanningCard,
  PlanningStart,
  agreedShown,
  endReasonSentence,
  givenSentence,
  minutesLeft,
  type PlanMessage,
  type PlanningRecord,
} from "./Planning";

const mine = { ownerMemberId: ME.id };
const agent = (id: string, name: string, info: Record<string, unknown> = mine) =>
  member({ id, kind: "agent", handle: id, displayName: name, agent: info });
const SCOUT = agent("a-scout", "Scout");
const QUILL = agent("a-quill", "Quill");
const ADA = agent("a-ada", "Ada");
const LOCKED = agent("a-locked", "Locked", { ownerMemberId: OTHER.id, shareMode: "none" });

const task = (planning: PlanningRecord | null, over: Partial<TodoRecord> = {}): TodoRecord => ({
  id: "t1",
  title: "Move the docs",
  status: "open",
  ownerId: ME.id,
  planning: planning as TodoRecord["planning"],
  ...over,
});

const STEPS = ["Read the old docs", "Draft the outline", "Move the pages", "Fix the links"];

const proposed = (over: Partial<PlanningRecord> = {}): PlanningRecord => ({
  state: "proposed",
  agentIds: [SCOUT.id, QUILL.id, LOCKED.id],
  agreedBy: [SCOUT.id, QUILL.id],
  plan: { approach: "Move it in one go.", steps: STEPS, suggestedAgentId: QUILL.id },
  context: { activity: true, subtasks: false },
  ...over,
});

afterEach(() => {
  restoreFetch();
  vi.useRealTimers();
});

function Harness(props: {
  task: TodoRecord;
  exchange?: PlanMessage[];
  canEdit?: boolean;
  now?: () => Date;
  start?: boolean;
  projectAgentIds?: string[];
}) {
  const { apply } = useApply({ setDetail: () => {} });
  const detail = { todo: props.task, events: [], subtasks: [], planExchange: props.exchange ?? [] };
  return props.start ? (
    <PlanningStart
      task={props.task}
      apply={apply}
      projectName="Atlas"
      projectAgentIds={props.projectAgentIds}
    />
  ) : (
    <PlanningCard
      task={props.task}
      detail={detail as TodoDetail}
      apply={apply}
      canEdit={props.canEdit ?? true}
      now={props.now}
    />
  );
}

async function mount(
  props: Parameters<typeof Harness>[0],
  members = [ME, OTHER, SCOUT, QUILL, ADA, LOCKED],
) {
  const store = fakeTodos([props.task], ME.id);
  const answer = (planning: PlanningRecord) => ({
    todo: { ...props.task, planning },
    subtasks: [],
    events: [],
  });
  await mountInWorkspace(
    <store.Provider>
      <Harness {...props} />
    </store.Provider>,
    { members },
  );
  await act(async () => {});
  return { store, answer };
}

const button = (name: string) => screen.getByRole("button", { name });

describe("PlanningCard, a proposed plan", () => {
  it.each<[string, number[], number[] | undefined]>([
    ["every step kept sends no keep", [], undefined],
    ["step 2 of 4 left out sends the rest", [2], [0, 2, 3]],
    ["a step left out and put back sends no keep", [3, 3], undefined],
  ])("approving with %s", async (_, toggles, keep) => {
    const { store, answer } = await mount({ task: task(proposed()) });
    store.api.approvePlanning = vi.fn(async () => answer({ state: "approved" }));
    for (const n of toggles) {
      const name = screen.queryByRole("button", { name: `Leave out step ${n}` })
        ? `Leave out step ${n}`
        : `Put back step ${n}`;
      await userEvent.click(button(name));
    }
    await userEvent.click(button("Approve and hand off"));
    expect(store.api.approvePlanning).toHaveBeenCalledWith("t1", QUILL.id, keep);
    expect(screen.getByText("Approved and handed over.")).toBeTruthy();
    expect(store.get("t1")!.planning).toEqual({ state: "approved" });
  });

  it("won't approve with every step left out", async () => {
    await mount({ task: task(proposed({ plan: { steps: ["Only step"] } })) });
    await userEvent.click(button("Leave out step 1"));
    expect(button("Put back step 1")).toBeTruthy();
    expect((button("Approve and hand off") as HTMLButtonElement).disabled).toBe(true);
  });

  it("offers the usable planners first, then the other agents, with the suggested one chosen", async () => {
    await mount({ task: task(proposed()) });
    expect(screen.getByText("Scout and Quill agreed on this.")).toBeTruthy();
    expect(
      screen.getByText("They were given the task itself, and: its activity and comments."),
    ).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Who carries it out" }));
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual([
      "Scout",
      "Quill (they suggest)",
      "Ada (didn't plan it)",
    ]);
  });

  it("starts on the first usable planner when the suggested one can't be used", async () => {
    const { store, answer } = await mount({
      task: task(proposed({ plan: { steps: STEPS, suggestedAgentId: LOCKED.id } })),
    });
    store.api.approvePlanning = vi.fn(async () => answer({ state: "approved" }));
    await userEvent.click(button("Approve and hand off"));
    expect(store.api.approvePlanning).toHaveBeenCalledWith("t1", SCOUT.id, undefined);
  });

  it("keeps the card as it was when approving fails", async () => {
    const { store } = await mount({ task: task(proposed()) });
    store.api.approvePlanning = vi.fn(async () => {
      throw new Error("That agent is busy.");
    });
    await userEvent.click(button("Leave out step 1"));
    await userEvent.click(button("Approve and hand off"));
    expect(screen.getByText("That agent is busy.")).toBeTruthy();
    expect(button("Put back step 1")).toBeTruthy();
    expect((button("Approve and hand off") as HTMLButtonElement).disabled).toBe(false);
  });

  it("sends it back with what to change, and discards it", async () => {
    const { store, answer } = await mount({ task: task(proposed()) });
    store.api.sendBackPlanning = vi.fn(async () => answer(proposed()));
    store.api.discardPlanning = vi.fn(async () => answer(proposed()));
    await userEvent.click(button("Send back"));
    expect((button("Send it back") as HTMLButtonElement).disabled).toBe(true);
    await userEvent.type(
      screen.getByRole("textbox", { name: "What should they change?" }),
      " Smaller steps ",
    );
    await userEvent.click(button("Send it back"));
    expect(store.api.sendBackPlanning).toHaveBeenCalledWith("t1", "Smaller steps");
    expect(screen.getByText("Sent back. The same agents revise it.")).toBeTruthy();
    await userEvent.click(button("Discard"));
    expect(store.api.discardPlanning).toHaveBeenCalledWith("t1");
    expect(screen.getByText("Plan discarded.")).toBeTruthy();
  });

  it("shows a reader the plan without anything to press", async () => {
    await mount({ task: task(proposed()), canEdit: false });
    expect(screen.getByText("Draft the outline")).toBeTruthy();
    expect(screen.queryByRole("button")).toBeNull();
  });
});

describe("PlanningCard, escalated", () => {
  const escalated = (over: Partial<PlanningRecord> = {}): PlanningRecord => ({
    state: "escalated",
    agentIds: [SCOUT.id, QUILL.id],
    endReason: "rounds",
    stuck: {
      agreed: "Both want the docs in one place.",
      options: [
        { title: "Move everything", means: "One big move.", backers: [SCOUT.id] },
        { title: "Move in parts", means: "Section by section.", backers: [] },
      ],
    },
    ...over,
  });

  it("goes with an option by its index", async () => {
    const { store, answer } = await mount({ task: task(escalated()) });
    store.api.choosePlanOption = vi.fn(async () => answer(proposed()));
    expect(screen.getByText("Decide: no agreement")).toBeTruthy();
    expect(
      screen.getByText(
        "They used every round without all agreeing. Planning has stopped, and nothing is carried out without an approved plan.",
      ),
    ).toBeTruthy();
    expect(screen.getByText("Backed by Scout")).toBeTruthy();
    expect(screen.getByText("Nobody backs it outright")).toBeTruthy();
    await userEvent.click(screen.getAllByRole("button", { name: "Go with this" })[1]!);
    expect(store.api.choosePlanOption).toHaveBeenCalledWith("t1", 1);
    expect(screen.getByText("It's the plan to approve now.")).toBeTruthy();
  });

  it("asks the question and carries on with the answer for two more rounds", async () => {
    const { store, answer } = await mount({
      task: task(escalated({ endReason: "question", stuck: { question: "Which host?" } })),
    });
    store.api.extendPlanning = vi.fn(async () => answer({ state: "planning" }));
    expect(screen.getByText("They need an answer")).toBeTruthy();
    expect(screen.getByText("Which host?")).toBeTruthy();
    await userEvent.type(
      screen.getByRole("textbox", { name: "Your answer (they carry on with it)" }),
      "The new one",
    );
    await userEvent.click(button("Give them 2 more rounds"));
    expect(store.api.extendPlanning).toHaveBeenCalledWith("t1", "The new one");
    expect(screen.getByText("They have 2 more rounds.")).toBeTruthy();
  });

  it("drops the planning", async () => {
    const { store, answer } = await mount({ task: task(escalated()) });
    store.api.discardPlanning = vi.fn(async () => answer({ state: "approved" }));
    expect(
      screen.getByRole("textbox", {
        name: "Anything they should know before they try again? (optional)",
      }),
    ).toBeTruthy();
    await userEvent.click(button("Stop planning"));
    expect(store.api.discardPlanning).toHaveBeenCalledWith("t1");
    expect(screen.getByText("Planning dropped.")).toBeTruthy();
  });

  it.each<[string | null, string]>([
    ["rounds", "They used every round without all agreeing."],
    ["time", "They ran out of time."],
    ["stalled", "A round passed with nothing new."],
    ["question", "They need an answer only a person has."],
    ["bogus", "Planning stopped without a plan."],
    [null, "Planning stopped without a plan."],
  ])("the end reason %s reads %j", (reason, sentence) => {
    expect(endReasonSentence(reason)).toBe(sentence);
  });

  it.each<[string, string | null, string | null]>([
    ["They ran out of time.", "They ran out of time: they agree on the host.", null],
    ["They ran out of time.", "They ran out of ideas.", null],
    ["They ran out of time.", "They ran into a wall.", "They ran into a wall."],
    ["They ran out of time.", "  ", null],
    ["They ran out of time.", null, null],
  ])("beside %j, what they agree on %j shows as %j", (reason, agreed, shown) => {
    expect(agreedShown(reason, agreed)).toBe(shown);
  });
});

describe("PlanningCard, under way", () => {
  const underWay = (over: Partial<PlanningRecord> = {}): PlanningRecord => ({
    state: "planning",
    round: 2,
    roundsLimit: 7,
    deadlineAt: "2026-12-16T10:05:30.000Z",
    turnAgentId: QUILL.id,
    agentIds: [SCOUT.id, QUILL.id],
    agreedBy: [SCOUT.id],
    proposedBy: SCOUT.id,
    plan: { approach: "Move it all.", steps: ["Move"], risks: "Broken links." },
    ...over,
  });

  it("counts the minutes left down on its clock", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    let clock = new Date("2026-12-16T10:00:00.000Z");
    await mount({ task: task(underWay()), now: () => clock });
    expect(screen.getByText("Round 2 of 7 · 6 min left")).toBeTruthy();
    clock = new Date("2026-12-16T10:03:00.000Z");
    act(() => vi.advanceTimersByTime(20_000));
    expect(screen.getByText("Round 2 of 7 · 3 min left")).toBeTruthy();
    clock = new Date("2026-12-16T10:09:00.000Z");
    act(() => vi.advanceTimersByTime(20_000));
    expect(screen.getByText("Round 2 of 7 · 0 min left")).toBeTruthy();
  });

  it("shows who backs it, whose turn it is, the proposal, and stops", async () => {
    const { store, answer } = await mount({ task: task(underWay()) });
    store.api.stopPlanning = vi.fn(async () => answer(proposed()));
    const planners = screen.getAllByRole("listitem").map((li) => li.textContent);
    expect(planners).toContain("Scout · backs the plan");
    expect(planners).toContain("Quill · its turn");
    expect(screen.getByText(/^Quill has the floor\. Nothing is done/)).toBeTruthy();
    expect(screen.getByText("On the table, from Scout")).toBeTruthy();
    expect(screen.getByText("Risks")).toBeTruthy();
    await userEvent.click(button("Stop planning"));
    expect(store.api.stopPlanning).toHaveBeenCalledWith("t1");
    expect(screen.getByText("Planning stopped.")).toBeTruthy();
  });

  it("waits for the next turn when nobody has the floor", async () => {
    await mount({ task: task(underWay({ turnAgentId: null })), canEdit: false });
    expect(screen.getByText(/^Waiting for the next turn\. Nothing is done/)).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Stop planning" })).toBeNull();
  });

  it("folds the exchange and hides only exact turn prompts", async () => {
    await mount({
      task: task(underWay()),
      exchange: [
        { id: "1", authorId: SCOUT.id, body: "I'd move it all at once." },
        { id: "2", authorId: null, body: "@quill Round 2 of 7: your turn." },
        { id: "3", authorId: QUILL.id, body: "@quill Round 2 of 7: your turn. Agreed, mostly." },
      ],
    });
    const folded = screen.getByText("What they said (2)").closest("details")!;
    expect(folded.open).toBe(false);
    expect(within(folded).getByText("I'd move it all at once.")).toBeTruthy();
    expect(
      within(folded).getByText("@quill Round 2 of 7: your turn. Agreed, mostly."),
    ).toBeTruthy();
    expect(within(folded).queryByText("@quill Round 2 of 7: your turn.")).toBeNull();
  });
});

describe("PlanningCard, approved", () => {
  it("shows the steps done and who agreed, approved and carries it out", async () => {
    await mount({
      task: task({
        state: "approved",
        agentIds: [SCOUT.id, QUILL.id],
        agreedBy: [SCOUT.id, QUILL.id],
        approvedBy: ME.id,
        chosenAgentId: QUILL.id,
        plan: { approach: "In one go." },
        steps: [
          { title: "Move", done: true },
          { title: "Fix links", done: false },
        ],
      }),
    });
    expect(screen.getByText("1 of 2 done")).toBeTruthy();
    expect(
      screen.getByText("Agreed by Scout and Quill, approved by Nelka Dev. Quill carries it out."),
    ).toBeTruthy();
  });

  it("shows nothing for an approval without steps", async () => {
    await mount({ task: task({ state: "approved" }) });
    expect(screen.queryByRole("region")).toBeNull();
  });
});

describe("PlanningStart", () => {
  it("needs two agents, then starts with what was ticked", async () => {
    const { store, answer } = await mount({
      task: task(null, { projectId: "p1", source: { messageId: "m1", roomId: "r-1" } }),
      start: true,
      projectAgentIds: [SCOUT.id, QUILL.id],
    });
    store.api.startPlanning = vi.fn(async () => answer({ state: "planning" }));
    const start = () => button("Start planning") as HTMLButtonElement;
    expect(screen.getByText("Two to five. Pick 2 more.")).toBeTruthy();
    expect(start().disabled).toBe(true);
    await userEvent.click(screen.getByRole("button", { name: "Add an agent" }));
    await userEvent.click(screen.getByRole("option", { name: "Scout" }));
    expect(screen.getByText("Two to five. Pick 1 more.")).toBeTruthy();
    expect(start().disabled).toBe(true);
    await userEvent.click(screen.getByRole("button", { name: "Add another" }));
    await userEvent.click(screen.getByRole("option", { name: "Ada" }));
    expect(screen.getByText("not in Atlas")).toBeTruthy();
    expect(
      screen.getByText(
        "Two to five. An agent that isn't in Atlas gets what's ticked below and nothing else of the project.",
      ),
    ).toBeTruthy();
    await userEvent.click(screen.getByRole("checkbox", { name: "Its project's knowledge" }));
    await userEvent.type(
      screen.getByRole("textbox", { name: "What should they weigh? (optional)" }),
      " Cost ",
    );
    await userEvent.click(start());
    expect(store.api.startPlanning).toHaveBeenCalledWith("t1", {
      agentIds: [SCOUT.id, ADA.id],
      brief: "Cost",
      context: { thread: true, subtasks: true, activity: true, knowledge: false, repository: true },
      rounds: 7,
      minutes: 20,
    });
    expect(screen.getByText("They're planning it.")).toBeTruthy();
  });

  it("lets an agent be left out again, and offers only what the task has", async () => {
    await mount({ task: task(null), start: true });
    await userEvent.click(screen.getByRole("button", { name: "Add an agent" }));
    await userEvent.click(screen.getByRole("option", { name: "Quill" }));
    await userEvent.click(button("Leave Quill out"));
    expect(screen.getByText("Two to five. Pick 2 more.")).toBeTruthy();
    expect(
      screen.getAllByRole("checkbox").map((c) => c.parentElement!.textContent!.trim()),
    ).toEqual(["The task itself", "Its sub-tasks and linked tasks", "Its activity and comments"]);
  });

  it("says when there aren't two agents to use", async () => {
    await mount({ task: task(null), start: true }, [ME, OTHER, SCOUT, LOCKED]);
    expect(screen.getByText("Two to five. You need at least two agents you can use.")).toBeTruthy();
  });
});

describe("planning phrases", () => {
  it.each<[Partial<TodoRecord>, PlanningRecord["context"], string]>([
    [{}, null, "They were given the task itself and nothing else."],
    [{}, { thread: true }, "They were given the task itself and nothing else."],
    [
      { projectId: "p1" },
      { repository: true, subtasks: true },
      "They were given the task itself, and: its sub-tasks and linked tasks; its project's repository, to read only.",
    ],
  ])("a task with %j given %j", (over, context, sentence) => {
    expect(givenSentence(task(null, over), context)).toBe(sentence);
  });

  it.each<[string | null, string, number | null]>([
    ["2026-12-16T10:05:30.000Z", "2026-12-16T10:00:00.000Z", 6],
    ["2026-12-16T10:05:00.000Z", "2026-12-16T10:00:00.000Z", 5],
    ["2026-12-16T09:00:00.000Z", "2026-12-16T10:00:00.000Z", 0],
    [null, "2026-12-16T10:00:00.000Z", null],
    ["not a date", "2026-12-16T10:00:00.000Z", null],
  ])("minutes left to %s at %s: %s", (deadline, now, left) => {
    expect(minutesLeft(deadline, new Date(now))).toBe(left);
  });
});
