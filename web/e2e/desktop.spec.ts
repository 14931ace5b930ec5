// The desktop settings pages against a stand-in for the desktop shell, and their fallbacks in
// a plain browser.
import type { Page } from "@playwright/test";
import {
  desktopBridge,
  fakeDesktop,
  type DesktopBridge,
  type KeepAwakeSettings,
} from "./desktop-stub";
import { expect, test, type Standin } from "./fixtures";
import { openSettingsEntry, signIn } from "./session";

// A Saturday at noon: with only the Weeknights schedule, the next start is Monday night.
const NOW = new Date("2026-03-07T12:00:00Z").getTime();
const HOUR = 3_600_000;

test.use({ locale: "en-US", timezoneId: "UTC" });

async function openSettings(page: Page, standin: Standin, entry: RegExp) {
  await signIn(page, standin);
  return openSettingsEntry(page, entry);
}

function lastSettings(bridge: DesktopBridge): KeepAwakeSettings {
  const sent = bridge.argsOf("keep_awake_set").at(-1) as { settings: KeepAwakeSettings };
  return sent.settings;
}

test("This device in the desktop app: tray, app icon, keep awake and opening at login", async ({
  page,
  standin,
  pageProblems,
}) => {
  await page.clock.setFixedTime(NOW);
  const bridge = desktopBridge(page);
  fakeDesktop(bridge);
  await bridge.install();
  await openSettings(page, standin, /^This device/);

  // The stored close-to-tray choice went to the shell at start (off on Linux by default).
  expect(bridge.argsOf("tray_set_close_to_tray")[0]).toEqual({ on: false });
  await expect(page.getByText("In the desktop app")).toHaveCount(0);
  await page.getByRole("switch", { name: /^Keep Pellmora in the system tray/ }).click();
  await expect.poll(() => bridge.argsOf("tray_set_close_to_tray").at(-1)).toEqual({ on: true });

  await expect(page.getByText("Shows on Pellmora's window and tray icon.")).toBeVisible();
  await expect(page.getByRole("radio", { name: "Signal" })).toBeChecked();
  await page.getByText("Monogram", { exact: true }).click();
  await expect(page.getByRole("radio", { name: "Monogram" })).toBeChecked();
  await expect.poll(() => bridge.argsOf("set_app_icon")).toEqual([{ name: "monogram" }]);

  // Keeping awake for a while, then turning it off.
  const status = page.getByRole("status").filter({ hasText: /Sleeps as usual|Awake/ });
  await expect(status).toContainText("Nothing is keeping this computer awake.");
  await page.getByRole("button", { name: "2 hours" }).click();
  await expect(status).toContainText("Awake until 2:00 PM");
  expect(bridge.argsOf("keep_awake_once").at(-1)).toEqual({ until: NOW + 2 * HOUR, off: false });
  await page.getByRole("button", { name: "Turn off" }).click();
  await expect(status).toContainText("Sleeps as usual");
  expect(bridge.argsOf("keep_awake_once").at(-1)).toEqual({ until: null, off: true });

  // "Until…" starts 8 hours ahead and confirms that time.
  await page.getByRole("button", { name: "Until…" }).click();
  await expect(page.getByRole("group", { name: "Keep awake until" })).toBeVisible();
  await page.getByRole("button", { name: "Keep awake", exact: true }).click();
  expect(bridge.argsOf("keep_awake_once").at(-1)).toEqual({ until: NOW + 8 * HOUR, off: false });
  await expect(status).toContainText("Awake until 8:00 PM");
  await page.getByRole("button", { name: "Turn off" }).click();
  await expect(status).toContainText("Sleeps as usual");

  // A preset becomes the only schedule; the rest of the settings go along unchanged.
  await page.getByRole("button", { name: "Weeknights · 10:00 PM – 7:00 AM next day" }).click();
  await expect(status).toContainText("Next: Weeknights Mon at 10:00 PM.");
  expect(lastSettings(bridge)).toMatchObject({
    once: null,
    onlyOnPower: true,
    schedules: [
      { name: "Weeknights", days: [0, 1, 2, 3, 4], start: "22:00", end: "07:00", enabled: true },
    ],
  });
  expect(lastSettings(bridge).schedules[0]!.id).toMatch(/^s[0-9a-z]{5,}$/);

  // A new schedule without a name is named by its days.
  await page.getByRole("button", { name: "Add a schedule" }).click();
  const editor = page.getByRole("group", { name: "Schedule" });
  for (const day of ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday"]) {
    await editor.getByRole("button", { name: day }).click();
  }
  await expect(editor.getByRole("button", { name: "Save" })).toBeDisabled();
  await editor.getByRole("button", { name: "Saturday" }).click();
  await expect(editor.getByText("Ends the next morning.")).toBeVisible();
  await editor.getByRole("button", { name: "Save" }).click();
  await expect(page.getByRole("switch", { name: "Sat" })).toBeChecked();
  expect(lastSettings(bridge).schedules.map((s) => [s.name, s.days])).toEqual([
    ["Weeknights", [0, 1, 2, 3, 4]],
    ["Sat", [5]],
  ]);
  await expect(status).toContainText("Next: Sat tonight at 10:00 PM.");

  // A refused change shows the shell's sentence and keeps what was shown.
  bridge.handle("keep_awake_set", () => {
    throw new Error("Couldn't save the keep-awake settings: read-only file system");
  });
  await page.getByRole("switch", { name: "Keep the display on too" }).click();
  await expect(
    page.getByText("Couldn't save the keep-awake settings: read-only file system"),
  ).toBeVisible();
  await expect(page.getByRole("switch", { name: "Keep the display on too" })).not.toBeChecked();
  expect(lastSettings(bridge)).toMatchObject({ keepDisplay: true, onlyOnPower: true });

  // What the shell publishes replaces what is shown.
  await bridge.emit("keep-awake:state", {
    active: true,
    error: null,
    heldBackByBattery: false,
    onBattery: false,
    platform: "linux",
    reason: { kind: "agents", working: 2 },
    settings: lastSettings(bridge),
    workingHere: 2,
  });
  await expect(status).toContainText("Because 2 agents are working on this computer.");

  await page.getByRole("switch", { name: "Open Pellmora at login" }).click();
  await expect(page.getByRole("switch", { name: "Open Pellmora at login" })).toBeChecked();
  expect(bridge.argsOf("login_item_set")).toEqual([{ on: true }]);
  await expect(
    page.getByText("On Linux it asks the system through systemd-inhibit."),
  ).toBeVisible();
  expect(pageProblems).toEqual([]);
});

test("updates and notifications in the desktop app", async ({ page, standin, pageProblems }) => {
  const bridge = desktopBridge(page);
  fakeDesktop(bridge);
  const update = {
    version: "0.7.0",
    current: "0.6.9",
    notes: "Starts faster.",
    date: "2026-03-01 9:00:00.0 +00:00:00",
  };
  bridge.handle("update_check", () => update);
  let finish: (fail?: string) => void = () => {};
  bridge.handle(
    "update_install",
    () =>
      new Promise((resolve, reject) => {
        finish = (fail) => (fail ? reject(new Error(fail)) : resolve(null));
      }),
  );
  bridge.handle("update_restart", () => new Promise(() => {}));
  bridge.handle("plugin:notification|is_permission_granted", () => true);
  bridge.handle("plugin:notification|notify", () => null);
  await bridge.install();
  await openSettings(page, standin, /^Profile & account/);

  await expect(page.getByText("Pellmora 0.6.9", { exact: true })).toBeVisible();
  await expect(page.getByText("Not checked yet.")).toBeVisible();
  await page.getByRole("button", { name: "Check for updates" }).click();
  await expect(page.getByText("Pellmora 0.7.0 is out.")).toBeVisible();
  await expect(page.getByText("Stable channel · checked now")).toBeVisible();

  await page.getByRole("button", { name: "Release notes" }).click();
  const notes = page.getByRole("dialog", { name: "What's new in Pellmora 0.7.0" });
  await expect(notes).toContainText("Released March 1, 2026");
  await expect(notes).toContainText("Starts faster.");
  await page.keyboard.press("Escape");

  // The download's progress arrives on the channel passed as "onProgress".
  await page.getByRole("button", { name: "Update to 0.7.0" }).click();
  await expect.poll(() => bridge.argsOf("update_install").length).toBe(1);
  const { onProgress } = bridge.argsOf("update_install")[0] as {
    onProgress: { __pellmoraChannel: number };
  };
  await bridge.send(onProgress.__pellmoraChannel, { event: "started", total: 50 * 1_048_576 });
  await bridge.send(onProgress.__pellmoraChannel, { event: "progress", downloaded: 5_242_880 });
  await expect(page.getByText("Downloading 0.7.0… 5.0 MB of 50 MB")).toBeVisible();
  await expect(page.getByRole("button", { name: "Check for updates" })).toBeDisabled();
  finish();
  await expect(page.getByText("0.7.0 is installed. Restart to use it.")).toBeVisible();
  await page.getByRole("button", { name: "Restart to update" }).click();
  await expect.poll(() => bridge.argsOf("update_restart").length).toBe(1);

  // A test notification through the shell, pointing back at these settings.
  const nav = page.getByRole("navigation", { name: "Settings" });
  await nav.getByRole("button", { name: /^Notifications/ }).click();
  await expect(
    page.getByText(
      "The first one asks your permission. Turned off? Allow Pellmora in your desktop's notification settings.",
    ),
  ).toBeVisible();
  await page.getByRole("button", { name: "Send a test" }).click();
  await expect(
    page.getByText(
      "Sent. Nothing appeared? Allow Pellmora in your desktop's notification settings.",
    ),
  ).toBeVisible();
  expect(bridge.argsOf("plugin:notification|notify")).toEqual([
    {
      title: "Pellmora",
      body: "Notifications work on this device. Click to come back here.",
      extra: { kind: "settings", tab: "account" },
    },
  ]);
  expect(pageProblems).toEqual([]);
});

test("in a plain browser the desktop parts give way to their fallbacks", async ({
  page,
  context,
  standin,
  pageProblems,
}) => {
  await context.grantPermissions(["notifications"]);
  const nav = await openSettings(page, standin, /^This device/);
  await expect(page.getByText("In the desktop app")).toBeVisible();
  await expect(
    page.getByText(
      "The app's icon, the menu bar, keeping this computer awake and transcribing on it are set in Pellmora for Mac, Windows and Linux.",
    ),
  ).toBeVisible();
  for (const desktopOnly of ["App icon", "Keep this computer awake", "Open Pellmora at login"]) {
    await expect(page.getByText(desktopOnly)).toHaveCount(0);
  }

  await nav.getByRole("button", { name: /^Profile & account/ }).click();
  await expect(page.getByRole("button", { name: "Sign out" })).toBeVisible();
  await expect(page.getByText("About this app")).toHaveCount(0);
  await expect(page.getByRole("button", { name: "Check for updates" })).toHaveCount(0);

  // Notifications and sounds are the one part that works in a browser too.
  await nav.getByRole("button", { name: /^Notifications/ }).click();
  await page.getByRole("button", { name: "Send a test" }).click();
  await expect(
    page.getByText("Sent. Nothing appeared? Allow Pellmora in your browser's site settings."),
  ).toBeVisible();
  await page
    .getByRole("group", { name: "When messages make a sound" })
    .getByText("Off", { exact: true })
    .click();
  await page.getByRole("switch", { name: "Desktop notifications" }).click();
  await expect(page.getByRole("button", { name: "Send a test" })).toHaveCount(0);
  const stored = await page.evaluate(() => ({
    toasts: localStorage.getItem("pellmora.notifications.v1"),
    sounds: JSON.parse(localStorage.getItem("pellmora.sounds.v2") ?? "{}"),
  }));
  expect(stored.toasts).toBe("off");
  expect(stored.sounds.sound.message).toBe(false);
  expect(pageProblems).toEqual([]);
});
