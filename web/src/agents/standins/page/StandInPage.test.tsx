import { act, configure, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { RecordedRequest } from "../../../lib/api/testing";
import type { Member } from "../../../lib/api/types";
import { member } from "../../../lib/live/testing";
import { settingsHarness, type Harness } from "../../../settings/harness";
import { NEW_PLAN } from "../plan";
import { StandInPage } from "./StandInPage";

// The sections other areas own: their own tests cover them.
vi.mock("../../overview", () => ({
  OverviewSection: ({ status }: { status?: string }) => <p>Overview: {status}</p>,
}));
vi.mock("../../settings/activity", () => ({
  ActivitySection: () => <p>Activity</p>,
  useAgentActivity: () => ({ stats: { runsThisWeek: 2 } }),
}));
vi.mock("../tryIt", () => ({
  TryItPanel: ({ agentId, titled }: { agentId?: string; titled?: boolean }) => (
    <p>
      Try-it panel for {agentId}
      {titled ? ", titled" : ""}
    </p>
  ),
}));

vi.setConfig({ testTimeout: 15_000 });
// The page draws a whole live workspace first: a loaded machine may need more than a second.
configure({ asyncUtilTimeout: 5_000 });

// Wednesday 14 October 2026, 15:20 in New York.
const NOW = new Date(2026, 9, 14, 15, 20);
const at = (mo: number, d: number, h: number, mi = 0) =>
  new Date(2026, mo - 1, d, h, mi).toISOString();

const standIn: Member = member({
  id: "a-standin",
  kind: "agent",
  displayName: "Nelka's stand-in",
  handle: "nelka-standin",
  agent: { ownerMemberId: "m-me", job: "stand_in", gatewayId: "g-1" },
});
const laptop = { id: "g-1", name: "Nelka's laptop", ownerMemberId: "m-me", online: true };

const period = (fields: Record<string, unknown>) => ({
  ...NEW_PLAN,
  endedAt: null,
  active: false,
  replies: 0,
  ...fields,
});

const ACTIVE = period({
  id: "p-now",
  startsAt: at(10, 14, 9),
  endsAt: at(10, 14, 17),
  active: true,
  replies: 2,
  places: ["dms"],
  instructions: "Point people to Joren.",
});
const LATER = period({ id: "p-later", startsAt: at(10, 16, 9), endsAt: at(10, 16, 17) });
const EARLY = period({
  id: "p-early",
  startsAt: at(10, 12, 9),
  endsAt: at(10, 12, 18),
  endedAt: at(10, 12, 12),
});

const RECORD = {
  agentId: "a-standin",
  enabled: true,
  defaults: NEW_PLAN,
  periods: [ACTIVE, LATER, EARLY],
  gatewayReady: true,
  waiting: 0,
  computersOnline: 1,
  alwaysOn: { enabled: false, computer: { name: "Build box", online: true } },
};

let harness: Harness;
afterEach(() => {
  harness.fetch.restore();
  localStorage.clear();
  vi.useRealTimers();
});

async function show(section = "times", record: Record<string, unknown> = RECORD) {
  vi.useFakeTimers({ shouldAdvanceTime: true, now: NOW });
  harness = settingsHarness({ role: "member", members: [standIn], gateways: [laptop] });
  let saved: Record<string, unknown> = { ...record };
  const sent: { method: string; url: string; body: unknown }[] = [];
  const keep = (req: RecordedRequest) =>
    sent.push({ method: req.method, url: req.url.replace(/^.*\/api\//, "/api/"), body: req.body });
  const routes = harness.fetch.routes;
  routes["GET /api/stand-ins/a-standin"] = () => ({ json: saved });
  routes["PUT /api/stand-ins/a-standin"] = (req: RecordedRequest) => {
    keep(req);
    saved = { ...saved, ...(req.body as object) };
    return { json: saved };
  };
  routes["POST /api/stand-ins/a-standin/periods"] = (req: RecordedRequest) => {
    keep(req);
    return { json: {} };
  };
  routes["PATCH /api/stand-ins/a-standin/periods/p-later"] = (req: RecordedRequest) => {
    keep(req);
    return { json: {} };
  };
  routes["POST /api/stand-ins/a-standin/periods/p-now/end"] = (req: RecordedRequest) => {
    keep(req);
    return { json: { removed: false } };
  };
  routes["POST /api/stand-ins/a-standin/periods/p-later/end"] = (req: RecordedRequest) => {
    keep(req);
    return { json: { removed: true } };
  };
  routes["GET /api/agents/a-standin/job-log"] = { json: [] };
  const onNavigate = vi.fn();
  const page = (at: string) => (
    <StandInPage
      agent={standIn}
      agents={[standIn]}
      section={at}
      onNavigate={onNavigate}
      narrow={false}
    />
  );
  const view = render(page(section), { wrapper: harness.Wrapper });
  await act(async () => {});
  await screen.findByRole("region", { name: "Nelka's stand-in settings" });
  const gets = () =>
    harness.fetch.requests.filter(
      (r) => r.method === "GET" && r.url.endsWith("/api/stand-ins/a-standin"),
    ).length;
  return {
    sent,
    gets,
    onNavigate,
    setRecord: (next: Record<string, unknown>) => (saved = next),
    open: (at: string) => view.rerender(page(at)),
    unmount: view.unmount,
  };
}

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const tabs = () => screen.getAllByRole("tab").map((t) => t.textContent);
const rows = (group: string) =>
  within(screen.getByRole("region", { name: group }))
    .getAllByRole("listitem")
    .map((li) => li.textContent);

describe("the stand-in page", () => {
  it("lists its sections with their marks under its status line", async () => {
    await show("times");
    await screen.findByText("Now and coming up");
    expect(tabs()).toEqual([
      "Overview",
      "Stand-in timesNow",
      "How it stands inOn",
      "Try it",
      "What it did",
      "Controls",
      "Activity2",
    ]);
    expect(
      screen.getByText("Standing in until today at 5:00 PM · Stand-in · Only you can see it"),
    ).toBeInTheDocument();
  });

  it("shows the times coming up with their actions, and the past ones without", async () => {
    await show("times");
    await screen.findByText("Now and coming up");
    expect(rows("Now and coming up")).toEqual([
      "Today, 9:00 AM – 5:00 PMNow" +
        "While you're away, direct messages to you · replied 2 times" +
        "\u201cPoint people to Joren.\u201dChangeEnd now",
      "Fri, Oct 16, 9:00 AM – 5:00 PM" +
        "While you're away, everywhere you're mentioned or messagedChangeRemove",
    ]);
    expect(rows("Past")).toEqual([
      "Mon, Oct 12, 9:00 AM – 12:00 PMEnded early" +
        "While you're away, everywhere you're mentioned or messaged",
    ]);
  });

  it("ends the active time after a confirmation, and removes one not started", async () => {
    const { sent, gets } = await show("times");
    await screen.findByText("Now and coming up");
    const before = gets();
    fireEvent.click(screen.getByRole("button", { name: "End now" }));
    expect(sent).toEqual([]);
    fireEvent.click(screen.getByRole("button", { name: "End it now and get the summary" }));
    expect(await screen.findByText("Ended. Its summary is in your chat with it.")).toBeVisible();
    expect(gets()).toBe(before + 1);

    fireEvent.click(screen.getByRole("button", { name: "Remove" }));
    fireEvent.click(screen.getByRole("button", { name: "Remove this time" }));
    expect(await screen.findByText("Removed")).toBeVisible();
    expect(sent.map((r) => `${r.method} ${r.url}`)).toEqual([
      "POST /api/stand-ins/a-standin/periods/p-now/end",
      "POST /api/stand-ins/a-standin/periods/p-later/end",
    ]);
  });

  it("toasts a refused end in the danger tone", async () => {
    await show("times");
    await screen.findByText("Now and coming up");
    harness.fetch.routes["POST /api/stand-ins/a-standin/periods/p-now/end"] = {
      status: 409,
      json: { error: "That time already ended." },
    };
    fireEvent.click(screen.getByRole("button", { name: "End now" }));
    fireEvent.click(screen.getByRole("button", { name: "End it now and get the summary" }));
    expect(await screen.findByText("That time already ended.")).toBeVisible();
  });

  it("adds a new time from now until tomorrow 09:00 with the saved defaults", async () => {
    const { sent, gets } = await show("times", { ...RECORD, periods: [] });
    await screen.findByText("No stand-in time set. Add one, or type /away when you leave.");
    fireEvent.click(screen.getByRole("button", { name: "New time" }));
    expect(screen.getByRole("heading", { name: "A new time" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "New time" })).not.toBeInTheDocument();
    const before = gets();
    fireEvent.click(screen.getByRole("button", { name: "Stand in for me" }));
    expect(
      await screen.findByText("Nelka's stand-in stands in for you until tomorrow at 9:00 AM"),
    ).toBeVisible();
    expect(sent).toEqual([
      {
        method: "POST",
        url: "/api/stand-ins/a-standin/periods",
        // From now: the clock runs on a little while the page draws.
        body: {
          startsAt: expect.stringMatching(/^2026-10-14T19:20:/),
          endsAt: at(10, 15, 9),
          ...NEW_PLAN,
        },
      },
    ]);
    expect(screen.queryByRole("heading", { name: "A new time" })).not.toBeInTheDocument();
    expect(gets()).toBe(before + 1);
  });

  it("refuses a time without a place, or a new one whose end has passed", async () => {
    const { sent } = await show("times", { ...RECORD, periods: [] });
    await screen.findByText("Now and coming up");
    fireEvent.click(screen.getByRole("button", { name: "New time" }));
    const editor = screen.getByRole("region", { name: "A new time" });
    for (const place of ["Mentions in rooms", "Direct messages to you", "Group DMs"]) {
      fireEvent.click(within(editor).getByRole("checkbox", { name: new RegExp(place) }));
    }
    fireEvent.click(within(editor).getByRole("checkbox", { name: /Threads you're in/ }));
    fireEvent.click(screen.getByRole("button", { name: "Stand in for me" }));
    expect(screen.getByText("Pick at least one place it replies for you.")).toBeVisible();

    // Left open overnight: tomorrow 09:00 has gone by when it is saved.
    fireEvent.click(within(editor).getByRole("checkbox", { name: /Group DMs/ }));
    vi.setSystemTime(new Date(2026, 9, 15, 9, 30));
    fireEvent.click(screen.getByRole("button", { name: "Stand in for me" }));
    expect(screen.getByText("Pick an end that hasn't passed yet.")).toBeVisible();
    expect(sent).toEqual([]);
  });

  it("changes a time with its own values, refusing an end at its start", async () => {
    const { sent } = await show("times");
    await screen.findByText("Now and coming up");
    fireEvent.click(screen.getAllByRole("button", { name: "Change" })[1]!);
    const editor = screen.getByRole("region", { name: "Change this time" });
    expect(screen.queryByRole("button", { name: "New time" })).not.toBeInTheDocument();
    const ends = within(within(editor).getByRole("group", { name: "Ends" })).getByRole("combobox", {
      name: "Time",
    });
    expect(ends).toHaveValue("5:00 PM");
    fireEvent.change(ends, { target: { value: "9am" } });
    act(() => {
      fireEvent.keyDown(ends, { key: "Enter" });
    });
    fireEvent.click(within(editor).getByRole("button", { name: "Save" }));
    expect(within(editor).getByText("It has to end after it starts.")).toBeVisible();

    fireEvent.change(ends, { target: { value: "11am" } });
    act(() => {
      fireEvent.keyDown(ends, { key: "Enter" });
    });
    fireEvent.click(within(editor).getByRole("button", { name: "Save" }));
    expect(await screen.findByText("Saved")).toBeVisible();
    expect(sent).toEqual([
      {
        method: "PATCH",
        url: "/api/stand-ins/a-standin/periods/p-later",
        body: { startsAt: at(10, 16, 9), endsAt: at(10, 16, 11), ...NEW_PLAN },
      },
    ]);
  });

  it("shows the first notice that applies", async () => {
    await show("times", { ...RECORD, waiting: 2, computersOnline: 0 });
    expect(
      await screen.findByText(
        "2 replies are waiting for one of your computers. Your away note went up; turn a computer on and it replies.",
      ),
    ).toBeVisible();
    expect(screen.queryByText(/None of your computers is on/)).not.toBeInTheDocument();
  });
});

describe("how it stands in", () => {
  it("switches it off: toasted, marked, and new times held back", async () => {
    const { sent, open } = await show("plan");
    const on = await screen.findByRole("switch", { name: "Stand in for me" });
    fireEvent.click(on);
    expect(
      await screen.findByText(
        "Nelka's stand-in is off: it stands in nowhere, and stops anything it was about to do",
      ),
    ).toBeVisible();
    expect(sent.map((r) => r.body)).toEqual([{ enabled: false }]);
    expect(screen.getByRole("tab", { name: /^How it stands in/ })).toHaveTextContent(
      "How it stands inOff",
    );
    expect(screen.getByText("Switched off · Stand-in · Only you can see it")).toBeInTheDocument();
    open("times");
    expect(await screen.findByRole("button", { name: "New time" })).toBeDisabled();
    expect(
      screen.getByText(
        'It\'s switched off: it stands in nowhere until you turn it on in "How it stands in".',
      ),
    ).toBeVisible();
  });

  it("offers the always-on computer with its fallback line", async () => {
    const { sent } = await show("plan");
    const always = await screen.findByRole("switch", { name: "Use my always-on computer" });
    expect(always).toHaveAccessibleDescription(
      /While its computer is off, it replies from your always-on computer first\..*Build box · online/,
    );
    fireEvent.click(always);
    await act(async () => {});
    expect(sent.map((r) => r.body)).toEqual([{ useAlwaysOn: true }]);
  });

  it("saves the defaults, refusing them without a place", async () => {
    const { sent } = await show("plan", {
      ...RECORD,
      defaults: { ...NEW_PLAN, mode: "unanswered", waitMinutes: 45 },
    });
    await screen.findByRole("switch", { name: "Stand in for me" });
    // A saved wait outside the list is still offered.
    fireEvent.click(screen.getByRole("button", { name: "Wait for you" }));
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual([
      "10 minutes",
      "30 minutes",
      "45 minutes",
      "1 hour",
      "2 hours",
      "4 hours",
    ]);
    fireEvent.click(screen.getByRole("option", { name: "1 hour" }));
    for (const place of ["Mentions in rooms", "Direct messages to you", "Group DMs", "Threads"]) {
      fireEvent.click(screen.getByRole("checkbox", { name: new RegExp(place) }));
    }
    const bar = screen.getByRole("region", { name: "Unsaved defaults" });
    expect(bar).toHaveTextContent("2 unsaved changes");
    fireEvent.click(within(bar).getByRole("button", { name: "Save" }));
    expect(screen.getByText("Pick at least one place it replies for you.")).toBeVisible();
    expect(sent).toEqual([]);

    // Ticked again in another order: the newest goes last.
    fireEvent.click(screen.getByRole("checkbox", { name: /Threads/ }));
    fireEvent.click(screen.getByRole("checkbox", { name: /Direct messages/ }));
    fireEvent.click(within(bar).getByRole("button", { name: "Save" }));
    expect(await screen.findByText("Saved. New stand-in times start from this.")).toBeVisible();
    expect(sent.map((r) => r.body)).toEqual([
      {
        defaults: {
          ...NEW_PLAN,
          mode: "unanswered",
          waitMinutes: 60,
          places: ["threads", "dms"],
        },
      },
    ]);
    expect(screen.queryByRole("region", { name: "Unsaved defaults" })).not.toBeInTheDocument();
  });
});

describe("the record", () => {
  it("is fetched every 30 s and no more once the page closes", async () => {
    const { gets, unmount } = await show("times");
    await screen.findByText("Now and coming up");
    const before = gets();
    await advance(30_000);
    expect(gets()).toBe(before + 1);
    unmount();
    await advance(60_000);
    expect(gets()).toBe(before + 1);
  });

  it("shows a failed fetch above the sections that need it", async () => {
    const { open } = await show("times");
    await screen.findByText("Now and coming up");
    harness.fetch.routes["GET /api/stand-ins/a-standin"] = {
      status: 500,
      json: { error: "The server is down." },
    };
    await advance(30_000);
    expect(await screen.findByText("The server is down.")).toBeVisible();
    open("controls");
    expect(await screen.findByText("Under your name", { exact: false })).toBeVisible();
    expect(screen.queryByText("The server is down.")).not.toBeInTheDocument();
    expect(
      screen.getByText("These are fixed. No rule, tool, grant or sharing setting changes them."),
    ).toBeVisible();
  });

  it("mounts the untitled try-it panel with its agent", async () => {
    await show("try");
    expect(await screen.findByText("Try-it panel for a-standin")).toBeVisible();
  });
});
