// Planning a task with agents, against the stand-in: starting it from the pane, approving a
// proposed plan with a step left out, and settling an escalated one.
import { expect, test, type Standin } from "./fixtures";
import { bothThemes } from "./huddles/app";
import {
  openWork,
  pane,
  seedProject,
  seedTasks,
  storedTask,
  taskList,
  taskRow,
  type Person,
} from "./work-fixtures";

const STEPS = [
  "Read the current checkout flow",
  "Sketch the new form",
  "Build it behind a flag",
  "Measure the drop-off",
];

async function agentIds(standin: Standin): Promise<string[]> {
  const { members } = await standin.control<{
    members: { id: string; workspaceId: string; kind: string; displayName: string }[];
  }>("GET", "/_control/state");
  return ["Quill", "Scout"].map(
    (name) =>
      members.find(
        (m) => m.workspaceId === "w-atlas" && m.kind === "agent" && m.displayName === name,
      )!.id,
  );
}

const planning = (standin: Standin, id: string) =>
  storedTask(standin, id).then((t) => t.planning as Record<string, unknown>);

test("two agents plan it; the proposed plan is approved with step 2 left out", async ({
  page,
  standin,
}) => {
  await seedProject(standin, "Harbour", { key: "HRB", agents: ["Quill", "Scout"] });
  const [id] = await seedTasks(standin, { title: "Redo the checkout", project: "Harbour" });
  await openWork(page, standin);
  await taskRow(taskList(page), "Redo the checkout").click();
  const side = pane(page);
  await side.getByRole("button", { name: "Plan it first" }).click();
  const start = side.getByRole("region", { name: "Plan it first" });
  const startButton = start.getByRole("button", { name: "Start planning" });
  await start.getByRole("button", { name: "Add an agent" }).click();
  await page.getByRole("option", { name: "Quill" }).click();
  // One agent isn't enough.
  await expect(startButton).toBeDisabled();
  await expect(start).toContainText("Pick 1 more.");
  await start.getByRole("button", { name: "Add another" }).click();
  await page.getByRole("option", { name: "Scout" }).click();
  await startButton.click();
  await expect(page.getByText("They're planning it.")).toBeVisible();
  await expect(side.getByRole("region", { name: "Planning" })).toContainText("Round 1 of 7");
  expect((await planning(standin, id!)).state).toBe("planning");

  await standin.control("POST", `/_control/todos/${id}/planning`, {
    state: "proposed",
    plan: { approach: "Shorten the form to one page.", steps: STEPS },
    exchange: [
      { author: "Quill", body: "One page is enough; the address can wait." },
      { author: "Scout", body: "Agreed, if we measure it." },
    ],
  });
  const proposed = side.getByRole("region", { name: "Plan to approve" });
  await expect(proposed).toContainText("Shorten the form to one page.");
  // The card from its top, without the toast of the start over it.
  await expect(page.getByText("They're planning it.")).toBeHidden();
  await proposed.evaluate((card) => card.scrollIntoView({ block: "start" }));
  await bothThemes(page, "work-planning");

  await proposed.getByRole("button", { name: "Leave out step 2" }).click();
  await expect(proposed.getByRole("button", { name: "Put back step 2" })).toBeVisible();
  await proposed.getByRole("button", { name: "Approve and hand off" }).click();
  await expect(page.getByText("Approved and handed over.")).toBeVisible();
  const approved = await planning(standin, id!);
  expect(approved.state).toBe("approved");
  expect((approved.steps as { title: string }[]).map((s) => s.title)).toEqual([
    STEPS[0],
    STEPS[2],
    STEPS[3],
  ]);
  await expect(side.getByRole("region", { name: "The plan" })).toContainText("0 of 3 done");
});

test("an escalated plan is settled with Go with this", async ({ page, standin }) => {
  await seedProject(standin, "Harbour", { key: "HRB", agents: ["Quill", "Scout"] });
  const [id] = await seedTasks(standin, { title: "Pick a payment provider", project: "Harbour" });
  const mira: Person = await openWork(page, standin);
  await mira.call("POST", `/api/todos/${id}/planning`, {
    agentIds: await agentIds(standin),
    brief: "",
    context: { subtasks: true, activity: true, knowledge: true, repository: true },
    rounds: 3,
    minutes: 20,
  });
  await standin.control("POST", `/_control/todos/${id}/planning`, {
    state: "escalated",
    endReason: "rounds",
    stuck: {
      question: null,
      agreed: "Both want fees below 2%.",
      options: [
        { title: "Stay with the bank", means: "Keep the bank's card terminal.", backers: [] },
        { title: "Move to a provider", means: "Switch to a hosted checkout.", backers: [] },
      ],
    },
  });
  await taskRow(taskList(page), "Pick a payment provider").click();
  const stopped = pane(page).getByRole("region", { name: "Planning stopped" });
  await expect(stopped).toContainText("Decide: no agreement");
  await expect(stopped).toContainText(
    "They used every round without all agreeing. Planning has stopped, and nothing is carried out without an approved plan.",
  );
  await expect(stopped).toContainText("Nobody backs it outright");
  await stopped.getByRole("button", { name: "Go with this" }).nth(1).click();
  await expect(page.getByText("It's the plan to approve now.")).toBeVisible();
  const proposed = pane(page).getByRole("region", { name: "Plan to approve" });
  await expect(proposed).toContainText("Switch to a hosted checkout.");
  const now = await planning(standin, id!);
  expect([now.state, (now.plan as { approach: string }).approach]).toEqual([
    "proposed",
    "Switch to a hosted checkout.",
  ]);
});
