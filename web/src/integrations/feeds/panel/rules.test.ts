// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { FeedSource } from "../client";
import { feedServiceInfo } from "../services";
import { emptySource, entryStatus } from "../source";
import { connectSteps, statusBadge, statusLine, withoutShownOnce } from "./rules";

const service = (name: string) => feedServiceInfo(name)!;
const source = (name: string, more: Partial<FeedSource> = {}): FeedSource => ({
  ...emptySource(name),
  urlHint: "a1b2",
  ...more,
});
const AT = "2026-12-17T10:00:00Z";

describe("connectSteps", () => {
  const shape = (name: string, more: Partial<FeedSource>, showing: boolean) =>
    connectSteps(service(name), source(name, more), showing).map(
      (s) => `${s.number} ${s.title}${s.done ? " ✓" : ""}`,
    );

  it.each<[string, string, Partial<FeedSource>, boolean, string[]]>([
    [
      "a server-made secret has no paste step: the last is 2",
      "jira",
      { secretFrom: "pellmora", secretSet: true, ready: true },
      true,
      ["1 Add Pellmora in Jira", "2 Wait for Jira's first event"],
    ],
    [
      "the service's secret adds the paste step: the last is 3",
      "linear",
      { secretFrom: "linear" },
      true,
      [
        "1 Add Pellmora in Linear",
        "2 Paste the signing secret Linear shows",
        "3 Wait for Linear's first event",
      ],
    ],
    [
      "before the source says, the table decides who makes the secret",
      "sentry",
      {},
      false,
      [
        "1 Add Pellmora in Sentry ✓",
        "2 Paste the client secret Sentry shows",
        "3 Wait for Sentry's first event",
      ],
    ],
    [
      "a saved secret and an event mark every step done",
      "vercel",
      { secretFrom: "vercel", secretSet: true, ready: true, lastDeliveryAt: AT },
      true,
      [
        "1 Add Pellmora in Vercel ✓",
        "2 Paste the secret Vercel shows ✓",
        "3 Vercel is sending events ✓",
      ],
    ],
    [
      "a turned-away event leaves the last step open",
      "bitbucket",
      {
        secretFrom: "pellmora",
        secretSet: true,
        ready: true,
        lastDeliveryAt: AT,
        lastError: "Bad signature",
      },
      false,
      ["1 Add Pellmora in Bitbucket ✓", "2 Bitbucket is sending events"],
    ],
  ])("%s", (_name, name, more, showing, expected) => {
    expect(shape(name, more, showing)).toEqual(expected);
  });
});

describe("status", () => {
  it.each<[string, Partial<FeedSource>, string, string, string | null]>([
    ["not ready", {}, "not connected", "neutral", null],
    [
      "ready, nothing yet",
      { ready: true },
      "waiting for its first event",
      "warning",
      "Waiting for first event",
    ],
    ["ready with an event", { ready: true, lastDeliveryAt: AT }, "connected", "ok", "Connected"],
    [
      "ready, last one turned away",
      { ready: true, lastDeliveryAt: AT, lastError: "Bad signature" },
      "last event turned away",
      "danger",
      "Last event turned away",
    ],
  ])("%s", (_name, more, badge, tone, entry) => {
    const s = source("jira", more);
    expect(statusBadge(s)).toEqual({ text: badge, tone });
    if (entry) expect(entryStatus(s)).toBe(entry);
  });

  it.each<[Partial<FeedSource>, string]>([
    [{}, "Not connected yet."],
    [{ ready: true }, "Nothing from Jira yet."],
    [{ ready: true, lastDeliveryAt: "2026-12-17T09:55:00Z" }, "Last event 5 minutes ago"],
    [{ ready: true, lastDeliveryAt: "2026-12-17T09:59:40Z" }, "Last event just now"],
  ])("status line of %j → %s", (more, line) => {
    expect(statusLine(service("jira"), source("jira", more), new Date(AT))).toBe(line);
  });
});

it("keeps the URL and secret a connect answered out of the source the section keeps", () => {
  const kept = withoutShownOnce(source("jira", { webhookUrl: "https://x/y", signingSecret: "s" }));
  expect(kept).not.toHaveProperty("webhookUrl");
  expect(kept).not.toHaveProperty("signingSecret");
  expect(kept.urlHint).toBe("a1b2");
});
