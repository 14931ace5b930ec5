// Onboarding against the stand-in server: a new account goes from its name to a first agent's
// answer, and on to the workspace it made.
import type { Page } from "@playwright/test";
import { expect, test, type Standin } from "./fixtures";

const LINUX = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko)";

async function signUp(page: Page, standin: Standin) {
  await page.goto("/");
  await page.getByLabel("Server address").fill(standin.url.replace(/^http:\/\//, ""));
  await page.getByRole("button", { name: "Connect" }).click();
  await page.getByRole("button", { name: "Create an account" }).click();
  await page.getByLabel("Your name").fill("Ada Quist");
  await page.getByLabel("Email").fill("ada@example.com");
  await page.getByLabel("Password").fill("a-long-password");
  await page.getByRole("button", { name: "Create account" }).click();
}

test.describe("in the desktop app on Linux", () => {
  test.use({ userAgent: LINUX });

  test("signs up, makes a workspace, invites, connects this computer and hears from a first agent", async ({
    page,
    standin,
    bridge,
    pageProblems,
  }) => {
    await standin.control("PUT", "/_control/server", { mail: true });
    await standin.control("PUT", "/_control/onboarding/mail", { refuse: ["cy@example.com"] });
    bridge.handle("gateway_status", () => ({ available: true, status: null, service: null }));
    bridge.handle("gateway_connect", async (args) => {
      const { server, token } = args as { server: string; token: string };
      // The gateway connects with the token it was given, as the real one would.
      const gateway = await standin.control<{ id: string }>("POST", "/_control/gateways/online", {
        token,
        hostname: "ada-desk",
        claudeCodeVersion: "2.1.0",
      });
      return {
        available: true,
        service: { installed: true, running: true },
        status: { connections: [{ server, gatewayId: gateway.id, connected: true, token }] },
      };
    });
    await bridge.install();
    await signUp(page, standin);

    const flow = page.getByRole("region", { name: "Onboarding" });
    await expect(flow.getByRole("heading", { name: "Let's set you up, Ada." })).toBeVisible();
    await flow.getByLabel("What you do").fill("Backend");
    await flow.getByRole("button", { name: "Continue" }).click();

    await flow.getByRole("button", { name: /Create a new workspace/ }).click();
    await flow.getByLabel("Workspace name").fill("Hollin Works");
    await flow.getByRole("button", { name: "Create workspace" }).click();
    await expect(flow.getByRole("heading", { name: "Hollin Works is ready." })).toBeVisible();
    const preview = flow.getByRole("group", { name: "Preview" });
    await expect(preview).toContainText("HW");
    await flow.getByRole("button", { name: "Continue" }).click();

    await expect(flow.getByRole("heading", { name: "Who else is in Hollin Works?" })).toBeVisible();
    await flow.getByLabel("Email address 1").fill("bo@example.com");
    await flow.getByLabel("Email address 2").fill("cy@example.com");
    await flow.getByRole("button", { name: "Send 2 invites" }).click();
    await expect(flow.getByText("Couldn't send to cy@example.com.")).toBeVisible();
    await expect(flow.getByText("Sent to bo@example.com.")).toBeVisible();
    await expect(preview).toContainText("Bo");
    await flow.getByRole("button", { name: "Skip for now" }).click();
    const invites = await standin.control<{ email: string }[]>(
      "GET",
      "/_control/onboarding/invites",
    );
    expect(invites.map((i) => i.email)).toEqual(["bo@example.com"]);

    await expect(
      flow.getByRole("heading", { name: "Run your agents on this computer." }),
    ).toBeVisible();
    await flow.getByRole("button", { name: "Use this computer" }).click();
    await expect(flow.getByText("Ada's computer is connected.")).toBeVisible();
    await expect(flow.getByText("ada-desk · Claude Code 2.1.0")).toBeVisible();
    await expect(preview).toContainText("Ada's computer");
    await flow.getByRole("button", { name: "Continue" }).click();

    await flow.getByRole("radio", { name: /Scout/ }).click();
    await flow.getByRole("radio", { name: "lynx" }).click();
    await flow.getByRole("button", { name: "Create Scout" }).click();
    await expect(flow.getByRole("heading", { name: "Say hi to Scout." })).toBeVisible();
    await expect(
      flow.getByText(
        "Mention it in #general. It works on Ada's computer and answers in the thread.",
      ),
    ).toBeVisible();
    await flow.getByRole("button", { name: "Send" }).click();
    await expect(flow.getByRole("heading", { name: "You're set." })).toBeVisible();
    await expect(flow.getByText(/^Hi! I'm Scout/)).toBeVisible();
    await expect(flow.getByText(/^Your invites are on their way\./)).toBeVisible();

    const state = await standin.control<{
      members: { displayName: string; portraitId: string; agent?: Record<string, unknown> }[];
    }>("GET", "/_control/state");
    const scout = state.members.filter((m) => m.displayName === "Scout").at(-1)!;
    expect(scout.portraitId).toBe("lynx");
    expect(scout.agent).toMatchObject({ accessLevel: "read_only", model: "haiku" });

    await flow.getByRole("button", { name: "Open Hollin Works" }).click();
    await expect(page.getByRole("button", { name: "Switch workspace" })).toContainText(
      "Hollin Works",
    );
    // The new workspace opens on "general", with its rooms in the sidebar.
    await expect(page.getByRole("main", { name: "Conversation general" })).toBeVisible();
    await expect(
      page.getByRole("region", { name: "Rooms" }).getByRole("button", { name: "general" }),
    ).toBeVisible();
    expect(pageProblems).toEqual([]);
  });
});

test.describe("in the desktop app without the gateway program", () => {
  test.use({ userAgent: LINUX, permissions: ["clipboard-read", "clipboard-write"] });

  test("a failed start stays with its path; the commands fit their box and copy whole", async ({
    page,
    standin,
    bridge,
  }) => {
    await page.setViewportSize({ width: 1280, height: 800 });
    const missing = "This build of Pellmora doesn't include the gateway.";
    bridge.handle("gateway_status", () => ({ available: false, status: null, service: null }));
    bridge.handle("gateway_connect", () => {
      throw new Error(missing);
    });
    await bridge.install();
    await signUp(page, standin);
    const flow = page.getByRole("region", { name: "Onboarding" });
    await flow.getByRole("button", { name: "Continue" }).click();
    await flow.getByRole("button", { name: /Create a new workspace/ }).click();
    await flow.getByLabel("Workspace name").fill("Hollin Works");
    await flow.getByRole("button", { name: "Create workspace" }).click();
    await flow.getByRole("button", { name: "Continue" }).click();
    await expect(flow.getByRole("heading", { name: "Who else is in Hollin Works?" })).toBeVisible();
    await flow.getByRole("button", { name: "Continue" }).click();

    await flow.getByRole("button", { name: "Use this computer" }).click();
    await expect(flow.getByText(missing)).toBeVisible();
    await flow.getByRole("button", { name: "Use another computer or a server" }).click();
    await expect(flow.getByRole("button", { name: "Get the commands" })).toBeVisible();
    await expect(flow.getByText(missing)).toBeHidden();

    await flow.getByRole("button", { name: "Get the commands" }).click();
    const block = flow.locator(".pm-terminal");
    await expect(block.locator(".pm-terminal__secret")).toBeVisible();
    const token = (await block.locator(".pm-terminal__secret").textContent()) ?? "";
    expect(token).toMatch(/^pc_/);
    const fit = await block.evaluate((el) => {
      const body = el.querySelector(".pm-terminal__body")!;
      const box = body.getBoundingClientRect();
      const secret = el.querySelector(".pm-terminal__secret")!.getBoundingClientRect();
      return {
        scrolls: body.scrollWidth > body.clientWidth,
        tokenInside: secret.left >= box.left && secret.right <= box.right,
      };
    });
    expect(fit).toEqual({ scrolls: false, tokenInside: true });
    await block.getByRole("button", { name: "Copy" }).click();
    await expect(block.getByRole("button", { name: "Copied" })).toBeVisible();
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    expect(copied).toBe(await block.locator(".pm-terminal__line").textContent());
    expect(copied).toContain(`--token ${token}`);
  });
});

test("joins with an invite code in a narrow browser window and can go back", async ({
  page,
  standin,
}) => {
  await page.setViewportSize({ width: 720, height: 900 });
  await signUp(page, standin);
  const flow = page.getByRole("region", { name: "Onboarding" });
  await expect(flow.getByText("Step 1 of 6")).toBeVisible();
  await expect(flow.getByRole("navigation", { name: "Steps" })).toHaveCount(0);
  await flow.getByRole("button", { name: "Continue" }).click();
  await expect(flow.getByText("Step 2 of 6")).toBeVisible();

  const state = await standin.control<{ workspaces: { name: string; inviteCode: string }[] }>(
    "GET",
    "/_control/state",
  );
  const code = state.workspaces.find((w) => w.name === "Atlas")!.inviteCode;
  await flow.getByRole("button", { name: /I have an invite code/ }).click();
  await flow.getByLabel("Invite code").pressSequentially(code.toLowerCase().replace("-", " "));
  await expect(flow.getByLabel("Invite code")).toHaveValue(code);
  await flow.getByRole("button", { name: "Join workspace" }).click();
  await expect(flow.getByRole("heading", { name: "You're in Atlas." })).toBeVisible();
  await flow.getByRole("button", { name: "Continue" }).click();

  // Without mail: the code to share, and a computer by its commands.
  await expect(
    flow.getByText(
      "Email isn't set up for this workspace yet. Share the code or link instead, or add email later in Workspace & invite.",
    ),
  ).toBeVisible();
  await expect(flow.getByLabel("Invite code")).toHaveText(code);
  await flow.getByRole("button", { name: "Continue" }).click();
  await expect(
    flow.getByRole("heading", { name: "Connect the computer your agents will run on." }),
  ).toBeVisible();
  await flow.getByRole("button", { name: "Back" }).click();
  await expect(flow.getByText("Step 3 of 6")).toBeVisible();
});
