// Computers in Settings: adding one with a one-time token, connecting this computer through
// the desktop shell, and setting up WSL on Windows, against the stand-in server.
import type { Page } from "@playwright/test";
import { expect, test, type BridgeStub, type Standin } from "./fixtures";
import { openSettingsEntry, signIn } from "./session";

const LINUX = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko)";
const WINDOWS =
  "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36";

async function openComputers(page: Page, standin: Standin) {
  await signIn(page, standin);
  await openSettingsEntry(page, /^Computers/);
  await expect(page.getByRole("heading", { name: "Computers", exact: true })).toBeVisible();
}

/** What the gateway program reports once connected to the stand-in. */
const connectedStatus = (server: string, gatewayId: string, token: string) => ({
  available: true,
  error: null,
  managesService: true,
  service: { installed: true, running: true },
  status: {
    running: true,
    claudeCodeVersion: "2.1.0",
    connections: [{ server, gatewayId, connected: true, token }],
  },
});

test.describe("in a browser", () => {
  test.use({ permissions: ["clipboard-read", "clipboard-write"] });

  test("adds a computer: the token shows once, the commands copy, and it comes online", async ({
    page,
    standin,
    pageProblems,
  }) => {
    await openComputers(page, standin);
    await expect(page.getByText("Your computers · 1")).toBeVisible();
    await page.getByRole("button", { name: "Add a computer" }).click();
    const flow = page.getByRole("region", { name: "Add a computer" });
    const name = flow.getByLabel("Computer name");
    await expect(name).toHaveValue("Mira's computer");
    await name.fill("Build box");
    await flow.getByRole("button", { name: "Create token" }).click();

    await expect(flow.getByText("Run these on Build box")).toBeVisible();
    await expect(flow.getByText("This token is shown only once.")).toBeVisible();
    const token = (await flow.locator(".pm-terminal__secret").first().textContent()) ?? "";
    expect(token).toMatch(/^pc_[A-Za-z0-9_-]{20,200}$/);
    await flow.getByRole("button", { name: "Copy" }).click();
    await expect(flow.getByRole("button", { name: "Copied" })).toBeVisible();
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    expect(copied).toContain(`--token ${token}`);
    expect(copied).toContain(`--server ${standin.url}`);
    await expect(flow.getByText("Waiting for Build box to connect…")).toBeVisible();

    await standin.control("POST", "/_control/gateways/online", {
      token,
      hostname: "build-1",
      version: "0.6.9",
      claudeCodeVersion: "2.1.0",
    });
    await expect(flow.getByText("Build box is connected.")).toBeVisible();
    await expect(flow.getByText("build-1 · Claude Code 2.1.0")).toBeVisible();
    await expect(flow.getByRole("button", { name: "Create an agent on it" })).toBeVisible();
    const card = page.getByRole("article", { name: "Build box" });
    await expect(card.getByText("Online · just connected")).toBeVisible();
    await expect(page.getByLabel("Summary")).toContainText("1/2online");

    // The token lives only on screen: not in storage, not in the address.
    const stored = await page.evaluate(() => JSON.stringify({ ...localStorage }));
    expect(stored).not.toContain(token);
    expect(page.url()).not.toContain(token);
    await flow.getByRole("button", { name: "Done" }).click();
    await expect(flow).toBeHidden();

    // Renaming inline: Escape drops the edit, Enter keeps it.
    const renames: unknown[] = [];
    page.on("request", (r) => {
      if (r.method() === "PATCH") renames.push(r.postDataJSON());
    });
    await card.getByTitle("Rename").click();
    await card.getByLabel("Computer name").fill("Scrapped name");
    await card.getByLabel("Computer name").press("Escape");
    await expect(card.getByTitle("Rename")).toBeVisible();
    await card.getByTitle("Rename").click();
    await card.getByLabel("Computer name").fill("Build box 2");
    await card.getByLabel("Computer name").press("Enter");
    await expect(page.getByRole("article", { name: "Build box 2" })).toBeVisible();
    expect(renames).toEqual([{ name: "Build box 2" }]);
    expect(pageProblems).toEqual([]);
  });
});

test.describe("in the desktop app on Linux", () => {
  test.use({ userAgent: LINUX });

  test("connects this computer from the This computer card", async ({
    page,
    standin,
    bridge,
    pageProblems,
  }) => {
    let record: unknown = { available: true, error: null, service: null, status: null };
    bridge.handle("gateway_status", () => record);
    bridge.handle("local_hostname", () => "mira-desk.local");
    bridge.handle("gateway_connect", async (args) => {
      const { server, token } = args as { server: string; token: string };
      // The gateway connects with the token it was given, as the real one would.
      const gateway = await standin.control<{ id: string }>("POST", "/_control/gateways/online", {
        token,
        hostname: "mira-desk",
        claudeCodeVersion: "2.1.0",
      });
      record = connectedStatus(server, gateway.id, token);
      return record;
    });
    await bridge.install();
    await openComputers(page, standin);

    const here = page.getByRole("region", { name: "This computer" });
    await expect(here.getByText("Use this computer for agents")).toBeVisible();
    await expect(page.getByRole("button", { name: "Another computer" })).toBeVisible();
    await here.getByRole("button", { name: "Use this computer" }).click();
    await expect(here.getByText("Mira's computer runs agents")).toBeVisible();
    await expect(
      here.getByText("Online · in the background, even when Pellmora is closed"),
    ).toBeVisible();
    const connect = bridge.calls.find((c) => c.cmd === "gateway_connect")!;
    expect((connect.args as { server: string }).server).toBe(standin.url);
    const card = page.getByRole("article", { name: "Mira's computer" });
    await expect(card.getByText("· this computer")).toBeVisible();
    await expect(card.getByRole("button", { name: "New token" })).toHaveCount(0);
    expect(pageProblems).toEqual([]);
  });
});

/** Answers each set-up script as a healthy Ubuntu would, streaming its lines first. */
function healthyUbuntu(bridge: BridgeStub, standin: Standin) {
  bridge.handle("wsl_run_script", async (args) => {
    const { runId, script } = args as { runId: string; script: string };
    const say = (line: string, stream = "stdout") =>
      bridge.emit("wsl-script:line", { runId, line, stream });
    if (script.includes("PM:user")) {
      for (const l of ["PM:user mira", "PM:systemd no", "PM:curl yes", "PM:python3 yes"]) {
        await say(l);
      }
      await say("PM:claude yes\r");
      return 0;
    }
    // The token reaches the distro on standard input, inside the script, never as an argument.
    const token = /^(pc_[A-Za-z0-9_-]+)$/m.exec(script)?.[1];
    if (!token) return 2;
    await say("PM:step Downloading the gateway");
    await say("Installed pellmora-gateway 0.6.9");
    await say("PM:step Connecting to Pellmora");
    await standin.control("POST", "/_control/gateways/online", {
      token,
      hostname: "mira-pc",
      inWsl: { distro: "Ubuntu" },
      claudeCodeVersion: "2.1.0",
    });
    await say("PM:keepalive windows-task");
    await say("PM:connected");
    return 0;
  });
}

test.describe("in the desktop app on Windows", () => {
  test.use({ userAgent: WINDOWS });

  test("sets up WSL as a computer and chooses where Claude Code is", async ({
    page,
    standin,
    bridge,
    pageProblems,
  }) => {
    bridge.handle("gateway_status", () => ({ available: true, status: {}, service: null }));
    bridge.handle("local_hostname", () => "mira-pc");
    bridge.handle("gateway_claude_where", (args) => {
      const { choice, distro } = args as { choice: string | null; distro: string | null };
      return {
        ok: true,
        supported: true,
        selected: choice === "wsl" ? { where: "wsl", distro } : { where: "windows" },
        windows: { version: "2.0.9", signedIn: true },
        wsl: {
          distros: [
            {
              name: "Ubuntu",
              state: "Running",
              isDefault: true,
              claudeVersion: "2.1.0",
              signedIn: true,
            },
            { name: "Alpine", state: "Stopped", probed: false },
          ],
        },
        agentFolder: "C:\\Users\\mira\\.pellmora\\agents",
      };
    });
    bridge.handle("wsl_keepalive", () => null);
    healthyUbuntu(bridge, standin);
    await bridge.install();
    await openComputers(page, standin);

    // The chooser in the This PC card.
    const here = page.getByRole("region", { name: "This PC" });
    const chooser = here.getByRole("region", { name: "Where is Claude Code?" });
    await expect(chooser.getByRole("radio", { name: /^Windows/ })).toBeChecked();
    await expect(
      chooser.getByText("Not looked at, because it is stopped: Alpine. Check again starts it."),
    ).toBeVisible();
    await chooser.getByText("WSL (Ubuntu)").click();
    await expect(chooser.getByRole("radio", { name: /^WSL \(Ubuntu\)/ })).toBeChecked();
    expect(bridge.calls.filter((c) => c.cmd === "gateway_claude_where").at(-1)?.args).toEqual({
      choice: "wsl",
      distro: "Ubuntu",
      quick: true,
    });

    // The WSL flow: pick, run, ready.
    await page.getByRole("button", { name: "Add WSL as a computer" }).click();
    const flow = page.getByRole("region", { name: "Add WSL as a computer" });
    await expect(flow.getByRole("radio", { name: /^Ubuntu · default/ })).toBeChecked();
    await expect(flow.getByLabel("Computer name")).toHaveValue("Mira's WSL (Ubuntu)");
    await flow.getByRole("button", { name: "Install and connect" }).click();
    await expect(flow.getByText("Mira's WSL (Ubuntu) is online.")).toBeVisible();
    await expect(
      flow.getByText("WSL · Ubuntu · kept running by Windows task · Claude Code 2.1.0"),
    ).toBeVisible();
    await flow.getByRole("button", { name: "Show details" }).click();
    await expect(flow.getByText(/Installed pellmora-gateway 0\.6\.9/)).toBeVisible();
    const keepAlive = bridge.calls.filter((c) => c.cmd === "wsl_keepalive").map((c) => c.args);
    expect(keepAlive).toEqual([
      { distro: "Ubuntu", action: "task_create" },
      { distro: "Ubuntu", action: "task_run" },
      { distro: "Ubuntu", action: "hold" },
    ]);
    for (const call of bridge.calls.filter((c) => c.cmd === "wsl_run_script")) {
      expect((call.args as { runId: string }).runId).toMatch(/^wsl-[0-9a-z]+-[0-9a-z]{6}$/);
    }

    await flow.getByRole("button", { name: "Done" }).click();
    const card = page.getByRole("article", { name: "Mira's WSL (Ubuntu)" });
    await expect(card.getByText("WSL · Ubuntu")).toBeVisible();
    await expect(card.getByText("Windows task")).toBeVisible();
    await expect(card.getByRole("button", { name: "Restart" })).toBeVisible();
    expect(pageProblems).toEqual([]);
  });
});
