// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { GITHUB_SETTINGS, type GithubSettings } from "../client";
import {
  WAIT_LIMIT_MS,
  WAIT_POLL_MS,
  fingerprint,
  removedToast,
  waitForGithub,
  type GithubWaitOptions,
} from "./logic";

const settings = (over: Partial<GithubSettings> = {}): GithubSettings => ({
  ...GITHUB_SETTINGS,
  ...over,
});
const made = settings({ configured: true, verifiedAt: "2026-12-17T10:00:00Z", installations: [] });
const installed = (...accounts: string[]) =>
  settings({
    ...made,
    installations: accounts.map((account, i) => ({ id: i + 1, account, type: "Organization" })),
  });

describe("waiting for GitHub", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  /** Polls answer the queued settings in turn, the last one from then on. */
  function wait(kind: GithubWaitOptions["kind"], start: GithubSettings, answers: GithubSettings[]) {
    const seen: string[] = [];
    const load = vi.fn(async () => (answers.length > 1 ? answers.shift()! : answers[0]!));
    const handle = waitForGithub({
      kind,
      start: fingerprint(start),
      load,
      onInstall: () => seen.push("install"),
      onDone: (toast) => seen.push(toast),
      onGiveUp: () => seen.push("gave up"),
    });
    return { seen, load, handle };
  }

  it("turns from creating to installing once the app exists, then ends with the accounts", async () => {
    const { seen, load } = wait("create", settings(), [
      settings(),
      made,
      made,
      installed("fernhill", "mira"),
    ]);
    await vi.advanceTimersByTimeAsync(WAIT_POLL_MS - 1);
    expect(load).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(seen).toEqual([]);
    await vi.advanceTimersByTimeAsync(WAIT_POLL_MS);
    expect(seen).toEqual(["install"]);
    await vi.advanceTimersByTimeAsync(2 * WAIT_POLL_MS);
    expect(seen).toEqual(["install", "GitHub is connected on fernhill, mira."]);
    await vi.advanceTimersByTimeAsync(10 * WAIT_POLL_MS);
    expect(load).toHaveBeenCalledTimes(4);
  });

  it.each([
    [
      "a verified app with no installation list",
      settings({ ...made, installations: null }),
      "install",
    ],
    [
      "an app made and installed at once",
      installed("fernhill"),
      "GitHub is connected on fernhill.",
    ],
  ])("creating, %s", async (_, answer, first) => {
    const { seen } = wait("create", settings(), [answer]);
    await vi.advanceTimersByTimeAsync(WAIT_POLL_MS);
    expect(seen[0]).toBe(first);
  });

  it("an install that adds an account ends the wait; the same accounts keep it going", async () => {
    const { seen } = wait("install", installed("fernhill"), [
      installed("fernhill"),
      installed("fernhill", "birch"),
    ]);
    await vi.advanceTimersByTimeAsync(WAIT_POLL_MS);
    expect(seen).toEqual([]);
    await vi.advanceTimersByTimeAsync(WAIT_POLL_MS);
    expect(seen).toEqual(["GitHub is connected on fernhill, birch."]);
  });

  it("a verification with nowhere installed, while installing, still ends it", async () => {
    const { seen } = wait("install", settings({ configured: true }), [made]);
    await vi.advanceTimersByTimeAsync(WAIT_POLL_MS);
    expect(seen).toEqual(["GitHub is connected."]);
  });

  it("stops silently after 15 minutes, failed polls included", async () => {
    let calls = 0;
    const { seen, load } = wait("create", settings(), [settings()]);
    load.mockImplementation(async () => {
      calls += 1;
      if (calls % 2) throw new Error("offline");
      return settings();
    });
    await vi.advanceTimersByTimeAsync(WAIT_LIMIT_MS - 1);
    expect(seen).toEqual([]);
    await vi.advanceTimersByTimeAsync(WAIT_POLL_MS);
    expect(seen).toEqual(["gave up"]);
    const polls = load.mock.calls.length;
    await vi.advanceTimersByTimeAsync(10 * WAIT_POLL_MS);
    expect(load.mock.calls.length).toBe(polls);
    expect(polls).toBe(WAIT_LIMIT_MS / WAIT_POLL_MS);
  });

  it("after stop, an answer on its way does nothing", async () => {
    let answer: (s: GithubSettings) => void = () => {};
    const { seen, load, handle } = wait("create", settings(), [settings()]);
    load.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    await vi.advanceTimersByTimeAsync(WAIT_POLL_MS);
    handle.stop();
    answer(installed("fernhill"));
    await vi.advanceTimersByTimeAsync(5 * WAIT_POLL_MS);
    expect(seen).toEqual([]);
    expect(load).toHaveBeenCalledTimes(1);
  });
});

describe("removing an installation", () => {
  it.each([
    [{ removed: 0, keptOnGithub: false }, "fernhill removed."],
    [
      { removed: 1, keptOnGithub: false },
      "fernhill removed: 1 room stopped following its repositories.",
    ],
    [
      { removed: 2, keptOnGithub: false },
      "fernhill removed: 2 rooms stopped following its repositories.",
    ],
    [
      { removed: 0, keptOnGithub: true },
      "fernhill removed. It stays installed on GitHub: another workspace uses the same app.",
    ],
    [
      { removed: 2, keptOnGithub: true },
      "fernhill removed: 2 rooms stopped following its repositories. It stays installed on GitHub: another workspace uses the same app.",
    ],
  ])("%o toasts %s", (answer, toast) => {
    expect(removedToast("fernhill", answer)).toBe(toast);
  });
});
