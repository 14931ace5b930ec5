// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeHost } from "../testing";
import { bannerUpdate, downloadSizes, releaseDay, UpdateStore, type Available } from "./updates";

const UPDATE: Available = { version: "0.7.0", current: "0.6.9", notes: "New", date: null };
const SETUP = { version: "0.6.9", channel: "stable", development: false, unattended: false };

function setup(over: Record<string, unknown> = {}) {
  const host = fakeHost();
  host.answers.set("update_setup", () => ({ ...SETUP, ...over }));
  let progress: (m: unknown) => void = () => {};
  const store = new UpdateStore(host, (fn) => {
    progress = fn;
    return { __pellmoraChannel: 1 };
  });
  return {
    host,
    store,
    progress: (m: unknown) => progress(m),
    phase: () => store.getSnapshot().status.phase,
  };
}

describe("UpdateStore", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("is off outside the desktop shell and in development", async () => {
    const outside = new UpdateStore(fakeHost(false));
    expect(outside.getSnapshot().status).toEqual({
      phase: "off",
      reason: "Updates come with the desktop app.",
    });
    const dev = setup({ development: true });
    await dev.store.check();
    expect(dev.store.getSnapshot().status).toEqual({
      phase: "off",
      reason: "Updates are off in development.",
    });
    expect(dev.host.calls.map((c) => c.cmd)).toEqual(["update_setup"]);
  });

  it("says a build can't update itself when setup fails", async () => {
    const t = setup();
    t.host.answers.set("update_setup", () => {
      throw new Error("no");
    });
    expect(await t.store.setup()).toBeNull();
    expect(t.store.getSnapshot().status).toMatchObject({
      reason: "This build can't update itself.",
    });
  });

  it("goes idle → checking → available → downloading → ready", async () => {
    const t = setup();
    t.host.answers.set("update_check", () => UPDATE);
    const seen: string[] = [];
    t.store.subscribe(() => seen.push(t.phase()));
    await t.store.check();
    expect(t.store.getSnapshot().checkedAt).not.toBeNull();
    let finish: () => void = () => {};
    t.host.answers.set("update_install", () => new Promise<void>((r) => (finish = r)));
    const installing = t.store.install();
    t.progress({ event: "started", total: 20 * 1_048_576 });
    t.progress({ event: "progress", downloaded: 1_048_576 });
    expect(t.store.getSnapshot().status).toMatchObject({
      phase: "downloading",
      downloaded: 1_048_576,
      total: 20 * 1_048_576,
    });
    finish();
    await installing;
    expect(seen.filter((p, i) => p !== seen[i - 1])).toEqual([
      "idle",
      "checking",
      "available",
      "downloading",
      "ready",
    ]);
  });

  it("shows a failed quiet check only while nothing was shown before", async () => {
    const t = setup();
    t.host.answers.set("update_check", () => {
      throw new Error("Couldn't reach the update server.");
    });
    await t.store.check(true);
    expect(t.store.getSnapshot().status).toEqual({
      phase: "error",
      message: "Couldn't reach the update server.",
    });
    t.host.answers.set("update_check", () => null);
    await t.store.check(true);
    expect(t.phase()).toBe("latest");
    t.host.answers.set("update_check", () => {
      throw new Error("down");
    });
    await t.store.check(true);
    expect(t.phase()).toBe("latest");
  });

  it("checks 20 s after setup and then every 6 hours from that moment", async () => {
    const t = setup();
    t.host.answers.set("update_check", () => null);
    t.store.startBackground();
    t.store.startBackground();
    const checks = () => t.host.calls.filter((c) => c.cmd === "update_check").length;
    await vi.advanceTimersByTimeAsync(19_999);
    expect(checks()).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(checks()).toBe(1);
    await vi.advanceTimersByTimeAsync(21_600_000 - 20_000);
    expect(checks()).toBe(2);
    await vi.advanceTimersByTimeAsync(21_600_000);
    expect(checks()).toBe(3);
  });

  it("installs and restarts on its own when unattended", async () => {
    const t = setup({ unattended: true });
    t.host.answers.set("update_check", () => UPDATE);
    t.host.answers.set("update_install", () => null);
    t.host.answers.set("update_restart", () => null);
    t.store.startBackground();
    await vi.advanceTimersByTimeAsync(20_000);
    expect(t.host.calls.map((c) => c.cmd)).toEqual([
      "update_setup",
      "update_check",
      "update_install",
      "update_restart",
    ]);
  });

  it("keeps the update after a failed install so it can be tried again", async () => {
    const t = setup();
    t.host.answers.set("update_check", () => UPDATE);
    t.host.answers.set("update_install", () => {
      throw new Error("The download was cut off.");
    });
    await t.store.check();
    await t.store.install();
    expect(t.store.getSnapshot().status).toEqual({
      phase: "error",
      message: "The download was cut off.",
      update: UPDATE,
    });
    expect(bannerUpdate(t.store.getSnapshot())).toBe(UPDATE);
    t.store.dismiss("0.7.0");
    expect(bannerUpdate(t.store.getSnapshot())).toBeNull();
  });
  it("looks for the update again before trying a failed install again", async () => {
    const t = setup();
    const newer = { ...UPDATE, version: "0.7.1" };
    t.host.answers.set("update_check", () => UPDATE);
    t.host.answers.set("update_install", () => {
      throw new Error("Couldn't reach the update server. Check your connection and try again.");
    });
    await t.store.check();
    await t.store.install();
    expect(t.phase()).toBe("error");

    // The shell has dropped the update it kept, so "Try again" checks before it installs.
    t.host.answers.set("update_check", () => newer);
    t.host.answers.set("update_install", () => null);
    t.host.calls.length = 0;
    await t.store.install();
    expect(t.host.calls.map((c) => c.cmd)).toEqual(["update_check", "update_install"]);
    expect(t.store.getSnapshot().status).toEqual({ phase: "ready", update: newer });

    // A retry whose check finds nothing any more ends at "latest", without installing.
    const u = setup();
    u.host.answers.set("update_check", () => UPDATE);
    u.host.answers.set("update_install", () => {
      throw new Error("The update didn't go through: disk full");
    });
    await u.store.check();
    await u.store.install();
    u.host.answers.set("update_check", () => null);
    u.host.calls.length = 0;
    await u.store.install();
    expect(u.host.calls.map((c) => c.cmd)).toEqual(["update_check"]);
    expect(u.phase()).toBe("latest");
  });

  it("runs one check at a time and lets an install started meanwhile keep its phase", async () => {
    const t = setup();
    let answer: (a: Available | null) => void = () => {};
    t.host.answers.set("update_check", () => new Promise((r) => (answer = r)));
    const quiet = t.store.check(true);
    const visible = t.store.check();
    await vi.advanceTimersByTimeAsync(0);
    expect(t.phase()).toBe("checking");
    expect(t.host.calls.filter((c) => c.cmd === "update_check")).toHaveLength(1);
    answer(UPDATE);
    await Promise.all([quiet, visible]);
    expect(t.phase()).toBe("available");

    let finish: () => void = () => {};
    t.host.answers.set("update_install", () => new Promise<void>((r) => (finish = r)));
    const late = t.store.check(true);
    const installing = t.store.install();
    answer(null);
    await late;
    expect(t.phase()).toBe("downloading");
    finish();
    await installing;
    expect(t.phase()).toBe("ready");
  });
});

describe("releaseDay", () => {
  it.each([
    ["2025-03-14 9:26:53.0 +00:00:00", "March 14, 2025"],
    ["2026-01-01 0:00:00.0 +14:00:00", "January 1, 2026"],
    [null, null],
    ["soon", null],
  ])("%s reads %s, whatever this computer's zone", (date, text) =>
    expect(releaseDay(date, "en-US")).toBe(text),
  );
});

describe("downloadSizes", () => {
  it.each([
    [0, null, "0.0 MB"],
    [1_572_864, null, "1.5 MB"],
    [10_485_759, 52_428_800, "10.0 MB of 50 MB"],
    [10_485_760, 52_428_800, "10 MB of 50 MB"],
  ])("%d of %s", (done, total, text) => expect(downloadSizes(done, total)).toBe(text));
});
