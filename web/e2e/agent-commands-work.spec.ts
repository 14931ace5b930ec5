// Agents put to work from a conversation: deciding what waits here, handing a message off,
// a recurring job listed and stopped, and asking a teammate's status reporter.
import type { Page } from "@playwright/test";
import { expect, test, type Standin } from "./fixtures";
import {
  MIRA,
  NELKA,
  TOMAS,
  commandCalls,
  lastStored,
  mainComposer,
  mainView,
  outcomePanel,
  typeAndSend,
} from "./conversation-fixtures";
import { openRoom, openSignedIn, person, postAs, roomIdOf, type Person } from "./messages-fixtures";

// Each flow signs in and waits on the stand-in's events: slow on a busy machine.
test.beforeEach(() => test.slow());

interface RunRecord {
  id: string;
  agentMemberId: string;
  status: string;
  triggerMessageId: string;
}

interface TodoRecord {
  id: string;
  title: string;
  sourceMessageId: string | null;
  dueAt: string | null;
  allDay: boolean;
  recurrence: { freq: string; weekdays?: number[] } | null;
  autoStart?: boolean;
}

const toast = (page: Page, text: string | RegExp) =>
  page.locator(".pm-toast").filter({ hasText: text }).first();

const runsOnStandin = (standin: Standin) =>
  standin.control<{ runs: RunRecord[] }>("GET", "/_control/runs").then((r) => r.runs);

const todosOnStandin = (standin: Standin) =>
  standin.control<TodoRecord[]>("GET", "/_control/commands/todos");

/** Tomás asks Scout in #general and the run waits for Mira, its owner, to approve it. */
async function waitingRequest(standin: Standin, text: string): Promise<RunRecord> {
  const messageId = await postAs(standin, TOMAS, "general", `@scout ${text}`);
  const run = (await runsOnStandin(standin)).find((r) => r.triggerMessageId === messageId)!;
  await standin.control("PATCH", `/_control/runs/${run.id}`, { status: "approval" });
  return run;
}

/** Runs a command from an empty box: an error or a cancelled choice keeps what was typed. */
async function command(page: Page, text: string) {
  await mainComposer(page).click();
  await page.keyboard.press("ControlOrMeta+A");
  await page.keyboard.press("Backspace");
  await typeAndSend(page, text);
}

async function openGeneral(page: Page, standin: Standin): Promise<Person> {
  await standin.control("POST", "/_control/work-seed", {});
  const mira = await openSignedIn(page, standin, MIRA);
  await openRoom(page, "general");
  return mira;
}

test("/approve with two waiting asks which; /decline posts the reason in the run's thread", async ({
  page,
  standin,
}) => {
  const mira = await openGeneral(page, standin);
  const first = await waitingRequest(standin, "deploy staging");
  const second = await waitingRequest(standin, "restart the queue");
  // The composer's /approve works once both requests reached the page.
  await expect(mainView(page).getByRole("button", { name: "Approve", exact: true })).toHaveCount(2);

  await command(page, "/approve");
  const panel = outcomePanel(page);
  await expect(panel).toContainText("Approve which?");
  const options = panel.locator(".pm-outcome__option");
  await expect(options).toHaveCount(2);
  await expect(options.nth(0)).toContainText("Scout: @scout deploy staging");
  await expect(options.nth(0)).toContainText("Asked by Tomás Berg");
  await options.filter({ hasText: "restart the queue" }).click();
  await expect(toast(page, "Approved Scout's request.")).toBeVisible();
  await expect
    .poll(async () => (await runsOnStandin(standin)).find((r) => r.id === second.id)?.status)
    .not.toBe("approval");
  expect((await runsOnStandin(standin)).find((r) => r.id === first.id)?.status).toBe("approval");

  // One is left: /decline acts on it at once.
  await command(page, "/decline not before the release");
  await expect(toast(page, "Declined Scout's request.")).toBeVisible();
  await expect
    .poll(async () => (await runsOnStandin(standin)).find((r) => r.id === first.id)?.status)
    .toBe("declined");
  const thread = await mira.call<{ replies: { body: string }[] }>(
    "GET",
    `/api/messages/${first.triggerMessageId}/thread`,
  );
  expect(thread.replies.map((m) => m.body)).toContain("Declined: not before the release");
});

test("/handoff hands the latest message to an agent as a to-do", async ({ page, standin }) => {
  const mira = await openGeneral(page, standin);
  const general = await roomIdOf(standin, "general");
  const latest = await postAs(standin, TOMAS, "general", "The health check fails on staging.");
  await expect(mainView(page).getByText("The health check fails on staging.")).toBeVisible();

  await command(page, "/handoff @scout fix the failing health check");
  await expect(
    toast(page, "Handed to Scout as a to-do. It reports back in the thread."),
  ).toBeVisible();
  const [todo] = await todosOnStandin(standin);
  expect(todo).toMatchObject({ title: "fix the failing health check", sourceMessageId: latest });
  const [handOff] = await commandCalls(standin, "handoff");
  expect(handOff?.body).toMatchObject({
    agentId: (await mira.call<{ id: string; handle: string }[]>("GET", "/api/members")).find(
      (m) => m.handle === "scout",
    )?.id,
    instructions: "fix the failing health check",
    report: "thread",
    finish: "review",
  });
  // Nothing was posted: the command isn't a message.
  expect((await lastStored(mira, general)).id).toBe(latest);
});

test("/every makes a weekly job; /every list shows it and /every stop stops it, with Undo", async ({
  page,
  standin,
}) => {
  await standin.control("POST", "/_control/work-seed", {});
  const mira = await person(standin, MIRA);
  const ops = await mira.call<{ id: string }>("POST", "/api/agents", {
    name: "Ops",
    handle: "ops",
  });
  await openSignedIn(page, standin, MIRA);
  await openRoom(page, "general");

  await command(page, "/every mon, wed, fri at 8:30 @ops check staging");
  await expect(
    toast(
      page,
      /^Ops will do it every Monday, Wednesday, Friday at 08:30, starting (today|tomorrow|Mon|Wed|Fri|\w{3} \d+)\. It reports in your private chat\./,
    ),
  ).toBeVisible();
  const [job] = await todosOnStandin(standin);
  expect(job).toMatchObject({
    title: "check staging",
    allDay: false,
    recurrence: { freq: "weekly", weekdays: [1, 3, 5] },
    autoStart: true,
  });
  const due = new Date(job!.dueAt!);
  expect([1, 3, 5]).toContain(due.getDay());
  expect([due.getHours(), due.getMinutes()]).toEqual([8, 30]);
  expect(due.getTime()).toBeGreaterThan(Date.now());
  expect(due.getTime() - Date.now()).toBeLessThan(7 * 86_400_000);
  const [handOff] = await commandCalls(standin, "handoff");
  expect(handOff?.body).toMatchObject({
    agentId: ops.id,
    report: "chat",
    finish: "close",
    start: "due",
  });

  await command(page, "/every list");
  const panel = outcomePanel(page);
  await expect(panel).toContainText("Your recurring jobs");
  await expect(panel).toContainText(
    "Open one in To-dos, or stop it with /every stop and its name.",
  );
  const option = panel.locator(".pm-outcome__option");
  await expect(option).toHaveCount(1);
  await expect(option).toContainText("Ops: check staging");
  await expect(option).toContainText("every Monday, Wednesday, Friday");
  await panel.getByRole("button", { name: "Cancel" }).click();

  await command(page, "/every stop staging");
  const stopped = toast(page, "Stopped “check staging”.");
  await expect(stopped).toBeVisible();
  const stored = async () => (await todosOnStandin(standin)).find((t) => t.id === job!.id);
  await expect.poll(stored).toMatchObject({ recurrence: null, autoStart: false });
  await stopped.getByRole("button", { name: "Undo" }).click();
  await expect
    .poll(stored)
    .toMatchObject({ recurrence: { freq: "weekly", weekdays: [1, 3, 5] }, autoStart: true });

  await command(page, "/every stop deploys");
  await expect(outcomePanel(page)).toContainText(
    "No recurring job matches “deploys”. /every list shows them.",
  );
});

test("/status-of asks a teammate's status reporter in the private chat with it", async ({
  page,
  standin,
}) => {
  await standin.control("POST", "/_control/work-seed", {});
  const nelka = await person(standin, NELKA);
  const gateway = await standin.control<{ id?: string; gateway?: { id: string } }>(
    "POST",
    "/_control/gateways",
    { owner: "nelka", name: "Nelka's desktop" },
  );
  const { member } = await nelka.call<{ member: { id: string; handle: string } }>(
    "POST",
    "/api/status-reporters",
    {
      name: "Hollin status",
      gatewayId: gateway.id ?? gateway.gateway?.id,
      projects: [{ name: "hollin-api", path: "~/code/hollin-api", notes: [], exclude: [] }],
      askers: "workspace",
      askerMembers: [],
      askerRooms: [],
      refreshMinutes: 60,
    },
  );
  const mira = await openSignedIn(page, standin, MIRA);
  await openRoom(page, "general");

  // A space after a mention closes the mention menu.
  await command(page, "/status-of @tomas-berg ");
  await expect(outcomePanel(page)).toContainText(
    "Tomás Berg has no status reporter you can ask. Ask them directly, or ask them to set one up.",
  );

  await command(page, "/status-of @nelka-dev hollin-api");
  const asked = toast(page, "Asked Hollin status. It answers in your private chat with it.");
  await expect(asked).toBeVisible();
  const chat = await mira.call<{ id: string }>("POST", `/api/agents/${member.id}/chat`);
  await expect
    .poll(async () => (await lastStored(mira, chat.id)).body)
    .toBe("How is hollin-api going?");
  await asked.getByRole("button", { name: "Open chat" }).click();
  await expect(page.getByText("How is hollin-api going?")).toBeVisible();
});
