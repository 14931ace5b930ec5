// Settings › Workspace services against the stand-in: Mira connects an R2 bucket, edits it
// without retyping the secret (the server keeps it, and the recorder sees no secret field), and
// turns it off; an SMTP port out of range is refused; switching the transcription provider asks
// for a new key; memory can still change without the server's secret key; voice calls are set
// up and turned off.
import type { Page } from "@playwright/test";
import { recordedBodies, toastWith } from "./agent-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { openSignedIn } from "./messages-fixtures";
import { openSettingsEntry } from "./session";

test.beforeEach(() => test.slow());

const SETTINGS = "/api/workspace/settings";

async function open(page: Page, standin: Standin, entry: RegExp, heading: string) {
  await page.setViewportSize({ width: 1280, height: 900 });
  await openSignedIn(page, standin);
  await openSettingsEntry(page, entry);
  await expect(page.getByRole("heading", { name: heading, level: 2 })).toBeVisible();
}

test("an R2 bucket is connected, edited without its secret, and turned off", async ({
  page,
  standin,
}) => {
  await open(page, standin, /^Storage & email/, "File storage");
  const form = page.getByRole("form", { name: "File storage" });
  await form.getByRole("button", { name: "Cloudflare R2" }).click();
  await expect(
    form.getByText(
      "Cloudflare R2: Put your account ID in the endpoint. Make an R2 API token with Object Read & Write for this bucket.",
    ),
  ).toBeVisible();
  await expect(form.getByLabel("Region")).toHaveValue("auto");
  await expect(form.getByRole("switch", { name: "Path-style URLs" })).toBeChecked();
  await form.getByLabel("Endpoint").fill("https://acc123.r2.cloudflarestorage.com");
  await form.getByRole("textbox", { name: "Bucket", exact: true }).fill("team-files");
  await form.getByLabel("Access key ID").fill("AKIA-R2");
  const secret = form.getByLabel("Secret access key");
  await expect(secret).toHaveAttribute("type", "password");
  await expect(secret).toHaveAttribute("autocomplete", "new-password");
  await secret.fill(" r2 secret ");
  await bothThemes(page, "services-storage-form");
  await form.getByRole("button", { name: "Turn on file storage" }).click();
  await expect(toastWith(page, "File storage is on. Everyone can attach files now.")).toBeVisible();

  await expect(page.getByText("team-files", { exact: true }).first()).toBeVisible();
  await expect(page.getByText("No files yet")).toBeVisible();
  await bothThemes(page, "services-storage-on");

  await page.getByRole("button", { name: "Edit" }).first().click();
  const edit = page.getByRole("form", { name: "File storage" });
  await expect(edit.getByLabel("Secret access key")).toHaveValue("");
  await expect(edit.getByText("Saved. Leave empty to keep it.")).toBeVisible();
  await edit.getByLabel("Folder in the bucket").fill("pellmora/");
  await edit.getByRole("button", { name: "Save changes" }).click();
  await expect(toastWith(page, "File storage is on.")).toBeVisible();
  await expect(page.getByText("team-files/pellmora").first()).toBeVisible();

  const bodies = (await recordedBodies(standin, `${SETTINGS}/storage`, "PUT")) as Record<
    string,
    unknown
  >[];
  expect(bodies).toHaveLength(2);
  expect(bodies[0]!.secretAccessKey).toBe("(secret)");
  expect(bodies[1]).not.toHaveProperty("secretAccessKey");
  expect(bodies[1]!.prefix).toBe("pellmora/");
  const kept = await standin.control<{ storage: string }>(
    "GET",
    "/_control/workspace-settings/secrets",
  );
  expect(kept.storage).toBe(" r2 secret ");

  await page.getByRole("button", { name: "Turn off", exact: true }).first().click();
  await page.getByRole("button", { name: "Turn off; files already sent stop opening" }).click();
  await expect(toastWith(page, "File storage is off")).toBeVisible();
  await expect(page.getByRole("form", { name: "File storage" })).toBeVisible();
});

test("an SMTP port out of range is refused", async ({ page, standin }) => {
  await open(page, standin, /^Storage & email/, "Email");
  await page.getByRole("heading", { name: "Email", level: 2 }).scrollIntoViewIfNeeded();
  await bothThemes(page, "services-email-diagram");
  const form = page.getByRole("form", { name: "Email" });
  await form.getByRole("button", { name: "Resend" }).click();
  await expect(form.getByLabel("Username")).toHaveValue("resend");
  await form.getByLabel("From").fill("Pellmora <invites@example.com>");
  await form.getByLabel("Password").fill("re_123456789");
  await form.getByLabel("Port").fill("7o0000");
  await expect(form.getByLabel("Port")).toHaveValue("70000");
  await expect(form.getByText("1 to 65535")).toBeVisible();
  await expect(form.getByRole("button", { name: "Save" })).toBeDisabled();
  await form.scrollIntoViewIfNeeded();
  await bothThemes(page, "services-email-form");
  await form.getByLabel("Port").fill("465");
  await form.getByRole("button", { name: "Save" }).click();
  await expect(toastWith(page, "Email is set up. Send yourself a test.")).toBeVisible();
  await expect(page.getByText("smtp.resend.com:465")).toBeVisible();
  await page.getByRole("button", { name: "Send me a test" }).click();
  await expect(toastWith(page, "Test email sent to mira@example.com")).toBeVisible();
});

test("a new transcription provider needs its own key", async ({ page, standin }) => {
  await open(page, standin, /^Transcription/, "Transcription");
  await page.getByRole("button", { name: "Add a provider" }).click();
  const form = page.getByRole("form", { name: "Transcription" });
  await bothThemes(page, "services-transcription-form");
  await form.getByLabel("API key").fill("bad-openai-key");
  await form.getByRole("button", { name: "Save" }).click();
  await expect(form.getByText("Invalid api key")).toBeVisible();
  await form.getByLabel("API key").fill("sk-openai-key");
  await form.getByRole("button", { name: "Save" }).click();
  await expect(
    toastWith(page, "OpenAI accepted the key. Clips can be transcribed with it."),
  ).toBeVisible();

  await page.getByRole("button", { name: "Edit" }).click();
  const edit = page.getByRole("form", { name: "Transcription" });
  await expect(edit.getByText("Saved. Leave empty to keep it.")).toBeVisible();
  await edit.getByRole("button", { name: "Provider" }).click();
  await page.getByRole("option", { name: "Groq" }).click();
  await expect(edit.getByText("Saved. Leave empty to keep it.")).toBeHidden();
  const before = (await recordedBodies(standin, `${SETTINGS}/transcription`, "PUT")).length;
  await edit.getByRole("button", { name: "Save" }).click();
  await expect(edit.getByText("Enter the API key: at least 8 characters.")).toBeVisible();
  expect(await recordedBodies(standin, `${SETTINGS}/transcription`, "PUT")).toHaveLength(before);
});

test("memory changes who summarises without the server's secret key", async ({ page, standin }) => {
  await standin.control("PUT", "/_control/workspace-settings", {
    canStoreSecrets: false,
    memoryStatus: { summarised: 4, waiting: 1, failed: 0 },
  });
  await open(page, standin, /^Memory/, "Memory");
  await expect(page.getByText("4 summarised, 1 being written")).toBeVisible();
  await page.getByRole("button", { name: "Change" }).click();
  const form = page.getByRole("form", { name: "Memory" });
  await expect(form.getByRole("radio", { name: /The workspace's model/ })).toBeDisabled();
  await form.getByRole("radio", { name: /Nobody/ }).check();
  await bothThemes(page, "services-memory-form");
  await form.getByRole("button", { name: "Save" }).click();
  await expect(toastWith(page, "Saved.")).toBeVisible();
  await expect(page.getByText("Nobody", { exact: true })).toBeVisible();
  expect(await recordedBodies(standin, `${SETTINGS}/memory`, "PUT")).toEqual([
    { summaries: "off" },
  ]);
});

test("voice calls are set up, then turned off", async ({ page, standin }) => {
  await open(page, standin, /^Calls & huddles/, "Voice calls");
  await bothThemes(page, "services-voice-diagram");
  await page.getByRole("button", { name: "Add a provider" }).click();
  const form = page.getByRole("form", { name: "Voice calls" });
  await form.getByLabel("API key").fill("sk-voice-key");
  await form.getByRole("radio", { name: "Cedar" }).check();
  await form.getByRole("button", { name: "Each person, per day" }).click();
  await page.getByRole("option", { name: "2 hours" }).click();
  await bothThemes(page, "services-voice-form");
  await form.getByRole("button", { name: "Save" }).click();
  await expect(toastWith(page, "OpenAI accepted the key. Calls are on.")).toBeVisible();
  await expect(page.getByText("2 hours in any 24 hours")).toBeVisible();
  await expect(page.getByText("0 of 120 minutes used in the last 24 hours")).toBeVisible();
  const [saved] = (await recordedBodies(standin, `${SETTINGS}/voice`, "PUT")) as Record<
    string,
    unknown
  >[];
  expect(saved).toMatchObject({
    apiKey: "(secret)",
    provider: "openai",
    voice: "cedar",
    maxDailyMinutes: 120,
  });

  await page.getByRole("button", { name: "Turn calls off" }).click();
  await expect(toastWith(page, "Calls are off. Calls under way have ended.")).toBeVisible();
  await expect(page.getByRole("button", { name: "Turn calls on" })).toBeVisible();
  const bodies = await recordedBodies(standin, `${SETTINGS}/voice`, "PUT");
  expect(bodies[1]).not.toHaveProperty("apiKey");
});
