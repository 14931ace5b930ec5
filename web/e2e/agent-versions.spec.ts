// Scout's Versions section against the stand-in's admin seed: Mira publishes version 1, adds
// evaluation cases, runs them (finished by the stand-in's control) and reviews an answer; with
// the gate on, only she publishes past a failing evaluation, and only with a reason, while
// Tomás, who manages Scout, can't (on the page or over REST); and reference pictures in both
// themes.
import type { Locator, Page } from "@playwright/test";
import {
  openAgentPage,
  openedAgentSection,
  pickAgentSection,
  recordedBodies,
  seedAgentAdmin,
  toastWith,
  type AdminSeed,
} from "./agent-fixtures";
import { MIRA, TOMAS } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { openSignedIn, person, type Person } from "./messages-fixtures";
import { screenshot } from "./screens";

test.beforeEach(() => test.slow());

/** Finishes Scout's newest evaluation run as the stand-in's computer would. */
const advanceEval = (standin: Standin, results?: unknown[]) =>
  standin.control(
    "POST",
    "/_control/agents/Scout/evals/latest/advance",
    results ? { results } : {},
  );

/** Scout's page on its Versions section, signed in as `email`. */
async function openVersions(page: Page, standin: Standin, email = MIRA): Promise<Locator> {
  await openSignedIn(page, standin, email);
  const scout = await openAgentPage(page);
  await pickAgentSection(page, /^Versions/);
  await expect(scout.getByRole("heading", { name: "Versions", level: 3 })).toBeVisible();
  return scout;
}

/** A part of the section, by its heading. */
const part = (scope: Locator, name: string) => scope.getByRole("region", { name, exact: true });

async function addCase(scout: Locator, name: string, prompt: string, check?: string) {
  await scout.getByRole("button", { name: "Add a case" }).click();
  const form = scout.getByRole("form", { name: "New case" });
  await form.getByRole("textbox", { name: "Name" }).fill(name);
  await form.getByRole("textbox", { name: "What to ask it" }).fill(prompt);
  if (check) {
    await form.getByRole("button", { name: "Add a check" }).click();
    await expect(form.getByRole("button", { name: "Check 1", exact: true })).toHaveText(
      "Must include",
    );
    await form.getByRole("textbox", { name: "Check 1 value" }).fill(check);
  }
  await form.getByRole("button", { name: "Save case" }).click();
  await expect(form).toHaveCount(0);
}

/** Mira, over REST: Scout managed by Tomás, one case with a check its answer fails, run and finished. */
async function failingEvaluation(standin: Standin, seed: AdminSeed, mira: Person) {
  const scout = `/api/agents/${seed.agentId}`;
  await mira.call("PUT", `${scout}/sharing`, {
    mode: "people",
    people: [{ memberId: seed.people.tomas, permission: "manage" }],
    requireApproval: false,
  });
  await mira.call("POST", `${scout}/eval-cases`, {
    name: "Mentions the changelog",
    prompt: "What changed this week?",
    checks: [{ kind: "includes", value: "changelog" }],
    required: true,
  });
  await mira.call("PUT", `${scout}/eval-gate`, { on: true });
  await mira.call("POST", `${scout}/evals`, {});
  await advanceEval(standin);
}

test("Mira publishes version 1, evaluates Scout and reviews an answer", async ({
  page,
  standin,
  pageProblems,
}) => {
  const seed = await seedAgentAdmin(standin);
  const scout = await openVersions(page, standin);

  // Publish.
  const publish = part(scout, "Publish");
  await expect(publish.getByText("Nothing is published yet.")).toBeVisible();
  const button = publish.getByRole("button", { name: "Publish version 1" });
  await expect(button).toBeDisabled();
  await publish
    .getByRole("textbox", { name: "What changed, for whoever uses it" })
    .fill("First cut");
  await button.click();
  await expect(toastWith(page, "Published version 1")).toBeVisible();
  await expect(publish.getByText("Nothing changed since version 1.")).toBeVisible();
  await expect(openedAgentSection(scout)).toHaveText(/^Versions\s*(·\s*)?v1$/);
  const history = part(scout, "History");
  await expect(history.getByRole("listitem")).toHaveCount(1);
  await expect(history.getByRole("listitem")).toContainText("Version 1latest");
  await expect(history.getByRole("listitem")).toContainText("First cut · Mira");
  expect(
    await recordedBodies(standin, `/api/agents/${seed.agentId}/config-versions`, "POST"),
  ).toEqual([{ summary: "First cut" }]);

  // Cases: one checked, one for a person to review.
  const evaluation = part(scout, "Evaluation");
  await expect(evaluation.getByText(/^No cases yet\./)).toBeVisible();
  await expect(evaluation.getByText("Not run yet.")).toBeVisible();
  await addCase(scout, "Mentions the changelog", "What changed this week?", "changelog");
  await addCase(scout, "Reads well", "Summarise the open pull requests");
  const cases = evaluation.getByRole("list", { name: "Cases" });
  await expect(cases.getByRole("listitem")).toHaveText([
    /Mentions the changelog“What changed this week\?” · must include changelog/,
    /Reads well“Summarise the open pull requests” · a person reviews it/,
  ]);

  // Run: pending answers show as running until the computer finishes them; the page refetches.
  await evaluation.getByRole("button", { name: "Run evaluation" }).click();
  await expect(evaluation.getByRole("button", { name: "Stop" })).toBeVisible();
  const results = evaluation.getByRole("region", { name: "Results · in progress" });
  await expect(results.getByText("running", { exact: true })).toHaveCount(2);
  await advanceEval(standin);
  const done = evaluation.getByRole("region", { name: "Results · done" });
  await expect(done).toBeVisible();
  await expect(evaluation.getByText(/^Last run today at .*: 0 of 2 passed$/)).toBeVisible();
  const failed = done.getByRole("listitem").filter({ hasText: "Mentions the changelog" });
  await expect(failed.getByText("failed", { exact: true })).toBeVisible();
  await failed.getByText("Mentions the changelog").click();
  await expect(failed.getByText("✗")).toBeVisible();
  // The answer, exactly as the agent gave it.
  await expect(failed.locator("pre")).toHaveText("Here's my answer to “What changed this week?”.");

  // The answer that needs a review is open; Mira passes it.
  const review = done.getByRole("listitem").filter({ hasText: "Reads well" });
  await expect(review.getByText("needs review")).toBeVisible();
  await review
    .getByRole("group", { name: "Review Reads well" })
    .getByRole("button", {
      name: "Pass",
    })
    .click();
  await expect(review.getByText("passed", { exact: true })).toBeVisible();
  await expect(review.getByText(/^reviewed by Mira/)).toBeVisible();
  await expect(evaluation.getByText(/: 1 of 2 passed$/)).toBeVisible();
  expect(pageProblems).toEqual([]);
});

test("with the gate on, only the owner publishes past a failing evaluation, with a reason", async ({
  page,
  browser,
  appUrl,
  standin,
  pageProblems,
}) => {
  const seed = await seedAgentAdmin(standin);
  const mira = await person(standin, MIRA);
  const tomas = await person(standin, TOMAS);
  await failingEvaluation(standin, seed, mira);
  const reason = "The last evaluation didn't pass: 1 required case failed.";

  // Tomás manages Scout: he may publish, but not past the gate.
  const other = await browser.newContext({ baseURL: appUrl });
  const asTomas = await other.newPage();
  const tomasView = await openVersions(asTomas, standin, TOMAS);
  const tomasPublish = part(tomasView, "Publish");
  await expect(tomasPublish.getByText(reason)).toBeVisible();
  await tomasPublish
    .getByRole("textbox", { name: "What changed, for whoever uses it" })
    .fill("Tomás's take");
  await expect(tomasPublish.getByRole("button", { name: "Publish version 1" })).toBeDisabled();
  await expect(tomasPublish.getByText(/^Or publish anyway/)).toHaveCount(0);
  await expect(tomasView.getByRole("switch", { name: "Publish only after it passes" })).toHaveCount(
    0,
  );
  // The server refuses him too, reason or not.
  await expect(
    tomas.call("POST", `/api/agents/${seed.agentId}/config-versions`, {
      summary: "Tomás's take",
      override: "I'm sure",
    }),
  ).rejects.toThrow(/Only Mira can publish without it\./);
  await other.close();

  // Mira: the reason first, then "Publish anyway".
  const scout = await openVersions(page, standin);
  await expect(scout.getByRole("switch", { name: "Publish only after it passes" })).toBeChecked();
  const publish = part(scout, "Publish");
  await expect(publish.getByText(reason)).toBeVisible();
  await publish
    .getByRole("textbox", { name: "What changed, for whoever uses it" })
    .fill("First cut");
  const anyway = publish.getByRole("button", { name: "Publish anyway" });
  await expect(anyway).toBeDisabled();
  await publish
    .getByRole("textbox", { name: "Or publish anyway: say why (kept with the version)" })
    .fill("The changelog check is too strict");
  await anyway.click();
  await expect(toastWith(page, "Published version 1")).toBeVisible();
  await expect(part(scout, "History").getByRole("listitem")).toContainText(
    " · published without a passing evaluation: The changelog check is too strict",
  );
  expect(
    await recordedBodies(standin, `/api/agents/${seed.agentId}/config-versions`, "POST"),
  ).toEqual([
    { summary: "Tomás's take", override: "I'm sure" },
    { summary: "First cut", override: "The changelog check is too strict" },
  ]);
  expect(pageProblems).toEqual([]);
});

for (const theme of ["light", "dark"] as const) {
  test(`Scout's Versions section (${theme})`, async ({ page, standin, pageProblems }) => {
    const seed = await seedAgentAdmin(standin);
    const mira = await person(standin, MIRA);
    const scout = `/api/agents/${seed.agentId}`;
    await mira.call("POST", `${scout}/config-versions`, { summary: "First cut" });
    await mira.call("PATCH", scout, {
      examples: [
        { request: "What changed in the API this week?", outcome: "A short list with links" },
      ],
    });
    await mira.call("PUT", `${scout}/config-sharing`, { shared: true });
    await failingEvaluation(standin, seed, mira);
    await mira.call("POST", `${scout}/eval-cases`, {
      name: "Reads well",
      prompt: "Summarise the open pull requests",
      checks: [],
      required: false,
    });

    await page.setViewportSize({ width: 1280, height: 860 });
    await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
    const view = await openVersions(page, standin);
    await expect(part(view, "Publish").getByText(/^Changed since version 1: /)).toBeVisible();
    await expect(view.getByRole("region", { name: "Results · done" })).toBeVisible();
    await screenshot(page, `agent-versions-${theme}`);
    expect(pageProblems).toEqual([]);
  });
}
