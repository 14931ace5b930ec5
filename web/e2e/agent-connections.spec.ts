// An agent's workspace connections, in its Tools section, against the stand-in's seeded Atlas:
// Tomás allows the sentry command that waits for him to run on his computer for Quill, then
// asks the workspace owners for another connection for it.
import type { Page } from "@playwright/test";
import { openAgentPage, pickAgentSection, recordedCalls, toastWith } from "./agent-fixtures";
import { MIRA, TOMAS } from "./conversation-fixtures";
import { expect, test } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { openSignedIn } from "./messages-fixtures";

// A long flow with pictures in both themes.
test.beforeEach(() => test.slow());

/** Settings › Agents › {agent} › Tools; answers the connections panel once it shows. */
async function openConnectionsOf(page: Page, agent: string) {
  await openAgentPage(page, agent);
  await pickAgentSection(page, /^Tools/, agent);
  const panel = page
    .locator(".pm-agent-tools__group")
    .filter({ has: page.getByRole("heading", { name: "Workspace connections" }) });
  await expect(panel).toBeVisible();
  return panel;
}

const entry = (panel: ReturnType<Page["locator"]>, name: string) =>
  panel
    .locator(".pm-agentconn__item")
    .filter({ has: panel.page().getByText(name, { exact: true }) });

test("Quill's owner allows a command on his computer and asks for a connection", async ({
  page,
  standin,
}) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await openSignedIn(page, standin, TOMAS);
  const panel = await openConnectionsOf(page, "Quill");
  await expect(panel).toContainText(
    "MCP servers and APIs set up by the workspace's owners. Quill's runs get each only where it's granted; an API's keys never leave the server.",
  );

  const sentry = entry(panel, "sentry");
  await expect(sentry).toContainText("MCP · command");
  await expect(sentry).toContainText("Errors from the web app");
  await expect(sentry).toContainText(
    "--organization=fernhill · with SENTRY_ACCESS_TOKEN, SENTRY_HOST",
  );
  await expect(sentry).toContainText("Runs this on your computer: allow it first");
  // Quill runs on Codex, which can't use the SSE server it was granted.
  await expect(entry(panel, "docs-search")).toContainText(
    "Wherever it works · Codex can't use SSE servers, so it doesn't get this",
  );
  // Asked for by Quill and by Tomás, both still waiting.
  await expect(entry(panel, "billing")).toContainText(/^billingaskedQuill asked in #design · /);
  await expect(entry(panel, "staging-db")).toContainText("waiting for a workspace owner");
  await panel.scrollIntoViewIfNeeded();
  await bothThemes(page, "agent-connections-panel");

  await sentry.getByRole("button", { name: "Allow on my computer" }).click();
  await expect(toastWith(page, "Quill gets sentry from its next run")).toBeVisible();
  await expect(sentry).not.toContainText("allow it first");
  await expect(sentry.getByRole("button", { name: "Allow on my computer" })).toHaveCount(0);
  const accepts = await recordedCalls(standin, "/api/connections/", "POST");
  expect(accepts.map((c) => c.path)).toEqual([expect.stringMatching(/\/grants\/.+\/accept$/)]);

  await panel.getByRole("button", { name: "Ask for one" }).click();
  const form = panel.getByRole("form", { name: "Ask for a connection" });
  const ask = form.getByRole("button", { name: "Ask workspace owners" });
  await expect(ask).toBeDisabled();
  await form.getByRole("button", { name: "Connection" }).click();
  await page.getByRole("option", { name: /^github-app · GitHub, as the workspace's app/ }).click();
  await form.getByRole("textbox").fill("To open issues for the bugs people report in #design");
  // The picture without the toast of allowing over the list.
  await expect(toastWith(page, "Quill gets sentry")).toHaveCount(0);
  await bothThemes(page, "agent-connections-ask");

  await ask.click();
  await expect(
    toastWith(page, "Asked for github-app. A workspace owner answers in Workspace › Connections."),
  ).toBeVisible();
  await expect(form).toHaveCount(0);
  await expect(entry(panel, "github-app")).toContainText(
    /^github-appaskedTomás asked · .* · waiting for a workspace owner$/,
  );
  expect((await recordedCalls(standin, "/api/agents/", "POST")).map((c) => c.body)).toEqual([
    {
      connectionId: expect.any(String),
      why: "To open issues for the bugs people report in #design",
    },
  ]);

  // What changed is the server's: it is still so after a reload.
  await page.reload();
  const again = await openConnectionsOf(page, "Quill");
  await expect(entry(again, "sentry")).not.toContainText("allow it first");
  await expect(entry(again, "github-app")).toContainText("asked");
});

test("with nothing granted or asked, a workspace owner goes to Connections from the panel", async ({
  page,
  standin,
}) => {
  await standin.control("POST", "/_control/connections/clear", { workspaceId: "w-atlas" });
  await openSignedIn(page, standin, MIRA);
  const panel = await openConnectionsOf(page, "Scout");
  await expect(panel).toContainText("None yet.");
  await expect(panel).toContainText("Grant connections in Workspace settings › Connections.");
  await expect(panel.getByRole("button", { name: "Ask for one" })).toHaveCount(0);
  await panel.getByRole("button", { name: "Open Connections" }).click();
  await expect(page.getByRole("heading", { name: "Connections", level: 2 })).toBeVisible();
});
