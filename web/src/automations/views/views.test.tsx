import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { FakeRoutes, RecordedRequest } from "../../lib/api/testing";
import { conversation, member } from "../../lib/live/testing";
import { renderInWorkspace, viewer, type MountedWorkspace } from "../../messages/row/testing";
import type { HeaderActionProps } from "../../conversation/slots";
import { roomDetailTabs } from "../../rooms/details/tabs";
import type { MessageRecord } from "../../messages/types";
import type { PageEntryExtra } from "../../shell/sidebarSlots";
import { ClipboardProvider } from "../../ui";
import { automationsArea } from "../area";
import { makeAutomation, makeRun } from "../testing";
import type { Automation, RunRecord } from "../types";
import { AutomationDetail } from "./Detail";
import { AutomationEditor } from "./Editor";
import { noteOpenTarget, takeOpenTarget } from "./openTarget";
import { AutomationsPage } from "./Page";
import { RoomAutomationsTab } from "./RoomTab";
import { RunMarker } from "./RunMarker";

const scout = member({
  id: "agent-1",
  kind: "agent",
  displayName: "Scout",
  agent: { ownerMemberId: viewer.id },
});
const general = conversation({ id: "r1", name: "general", memberIds: [viewer.id, scout.id] });

let mounted: MountedWorkspace | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted?.fetch.restore();
  mounted = null;
  localStorage.clear();
});

function mount(ui: ReactNode, routes: FakeRoutes = {}) {
  const copied: string[] = [];
  const copy = vi.fn((text: string) => {
    copied.push(text);
    return true;
  });
  mounted = renderInWorkspace(<ClipboardProvider copy={copy}>{ui}</ClipboardProvider>, {
    features: ["automations"],
    members: [viewer, scout],
    conversations: [general],
    routes,
  });
  return { m: mounted, copied };
}

/** The runs route for a query, as the client asks it. */
const runsRoute = (fields: Record<string, string>) =>
  `GET /api/automations/runs?${new URLSearchParams({ automationId: "a1", ...fields, limit: "20" })}`;

const sent = (m: MountedWorkspace, method: string, path: string): RecordedRequest[] =>
  m.fetch.requests.filter((r) => r.method === method && new URL(r.url).pathname === path);

const preview = (problems: string[] = []) => ({
  summary: "Scout works in #general when someone runs it.",
  problems,
  nextRuns: [],
  prompt: "You're running the automation.",
});

async function fillEditor(name = "Deploy notes") {
  const dialog = await screen.findByRole("dialog", { name: "New automation" });
  await userEvent.type(within(dialog).getByRole("textbox", { name: "Name" }), name);
  await userEvent.type(
    within(dialog).getByRole("textbox", { name: "What it does" }),
    "Post what changed.",
  );
  return dialog;
}

describe("the editor", () => {
  it("checks before sending, blocks saving while the review finds problems, then saves", async () => {
    let problems = ["That time has passed: pick a later one."];
    const saved = makeAutomation({ id: "a9", name: "Deploy notes", roomId: "r1" });
    const onSaved = vi.fn();
    const { m } = mount(<AutomationEditor roomId="r1" onClose={() => {}} onSaved={onSaved} />, {
      "POST /api/automations/preview": () => ({ json: preview(problems) }),
      "POST /api/automations": { json: { automation: saved, secrets: null, trial: null } },
    });
    const dialog = await screen.findByRole("dialog", { name: "New automation" });
    await userEvent.click(within(dialog).getByRole("button", { name: "Review" }));
    expect(within(dialog).getByRole("alert")).toHaveTextContent("Give it a name.");
    expect(sent(m, "POST", "/api/automations/preview")).toHaveLength(0);

    await fillEditor();
    await userEvent.click(within(dialog).getByRole("button", { name: "Review" }));
    expect(await within(dialog).findByText(problems[0]!)).toBeInTheDocument();
    expect(within(dialog).getByRole("button", { name: "Save and try it once" })).toBeDisabled();
    expect(within(dialog).getByRole("button", { name: "Save" })).toBeDisabled();
    expect(sent(m, "POST", "/api/automations/preview")[0]!.body).toMatchObject({
      name: "Deploy notes",
      agentId: "agent-1",
      roomId: "r1",
      schedule: null,
      budget: null,
    });

    problems = [];
    await userEvent.click(within(dialog).getByRole("button", { name: "Back" }));
    await userEvent.click(within(dialog).getByRole("button", { name: "Review" }));
    await userEvent.click(await within(dialog).findByRole("button", { name: "Save" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalledWith(saved, null));
    expect(sent(m, "POST", "/api/automations")[0]!.body).toMatchObject({
      signed: false,
      tryOnce: false,
      webhook: false,
    });
    expect(await screen.findByText("Deploy notes is set up")).toBeInTheDocument();
  });

  it("keeps Review off while the budget has no limit", async () => {
    mount(<AutomationEditor roomId="r1" onClose={() => {}} />);
    const dialog = await fillEditor();
    await userEvent.click(within(dialog).getByText("Sessions, failures and budget"));
    await userEvent.click(within(dialog).getByRole("switch", { name: "Limit how much it runs" }));
    const runs = within(dialog).getByRole("textbox", { name: "Most runs" });
    await userEvent.clear(runs);
    expect(within(dialog).getByRole("button", { name: "Review" })).toBeDisabled();
    await userEvent.type(runs, "250000");
    expect(runs).toHaveValue("100000");
    expect(within(dialog).getByRole("button", { name: "Review" })).toBeEnabled();
  });

  it("shows a signed webhook's URL and secret once, copied but never stored", async () => {
    const saved = makeAutomation({ id: "a9", name: "Deploy notes", webhook: true });
    const secrets = {
      url: "https://team.example.com/api/automation-hooks/tok-1",
      signingSecret: "whsec_1",
    };
    const { m, copied } = mount(<AutomationEditor roomId="r1" onClose={() => {}} />, {
      "POST /api/automations/preview": { json: preview() },
      "POST /api/automations": { json: { automation: saved, secrets, trial: null } },
    });
    const dialog = await fillEditor();
    await userEvent.click(
      within(dialog).getByRole("switch", { name: "Also when its webhook is called" }),
    );
    await userEvent.click(within(dialog).getByRole("switch", { name: "Require signed calls" }));
    await userEvent.click(within(dialog).getByRole("button", { name: "Review" }));
    await userEvent.click(await within(dialog).findByRole("button", { name: "Save" }));

    const step = await screen.findByRole("dialog", { name: "Its webhook" });
    expect(sent(m, "POST", "/api/automations")[0]!.body).toMatchObject({
      webhook: true,
      signed: true,
    });
    const url = within(step).getByRole("textbox", { name: "Webhook URL" });
    const secret = within(step).getByRole("textbox", { name: "Signing secret" });
    expect(url).toHaveValue(secrets.url);
    expect(secret).toHaveValue("whsec_1");
    for (const box of [url, secret]) {
      expect(box).toHaveAttribute("readonly");
      expect(box).toHaveAttribute("autocomplete", "off");
    }
    expect(step).toHaveTextContent("X-Pellmora-Signature: sha256=…");
    expect(step).toHaveTextContent("Copy them now: this server can't show them again.");
    await userEvent.click(within(step).getAllByRole("button", { name: "Copy" })[1]!);
    expect(copied).toEqual(["whsec_1"]);
    expect(await screen.findByText("Copied")).toBeInTheDocument();
    const kept = JSON.stringify({ ...localStorage }) + location.href;
    expect(kept).not.toContain("whsec_1");
    expect(kept).not.toContain("tok-1");
  });
});

describe("the detail", () => {
  const runs = (from: number, count: number): RunRecord[] =>
    Array.from({ length: count }, (_, i) =>
      makeRun({
        id: `run-${from + i}`,
        createdAt: new Date(Date.UTC(2026, 2, 30, 12) - (from + i) * 60_000).toISOString(),
      }),
    );

  it("appends only runs not shown yet when asking for older ones", async () => {
    const first = runs(0, 20);
    // The older page overlaps the first by two runs made at the same minute.
    const older = [...runs(18, 2), ...runs(20, 3)];
    const a = makeAutomation({ roomId: "r1" });
    const { m } = mount(<AutomationDetail automation={a} focusRunId={null} onClose={() => {}} />, {
      [runsRoute({})]: { json: { runs: first, more: true } },
      [runsRoute({ before: first[19]!.createdAt })]: { json: { runs: older, more: false } },
      "GET /api/automations/a1/revisions": { json: [] },
    });
    const section = await screen.findByRole("region", { name: "Runs" });
    await waitFor(() => expect(within(section).getAllByRole("listitem")).toHaveLength(20));
    await userEvent.click(within(section).getByRole("button", { name: "Older runs" }));
    await waitFor(() => expect(within(section).getAllByRole("listitem")).toHaveLength(23));
    const asked = sent(m, "GET", "/api/automations/runs").map((r) => new URL(r.url).searchParams);
    expect(asked[1]!.get("before")).toBe(first[19]!.createdAt);
    expect(asked[1]!.get("limit")).toBe("20");
    expect(within(section).queryByRole("button", { name: "Older runs" })).not.toBeInTheDocument();
  });

  it("shows what set a run off as indented text, and its answer as Markdown", async () => {
    const run = makeRun({
      trigger: "webhook",
      payload: '{"note":"<img src=x onerror=alert(1)>","n":1}',
      output: "All **quiet**.",
    });
    mount(
      <AutomationDetail automation={makeAutomation()} focusRunId={run.id} onClose={() => {}} />,
      {
        [runsRoute({})]: { json: { runs: [run], more: false } },
        "GET /api/automations/a1/revisions": { json: [] },
      },
    );
    const section = await screen.findByRole("region", { name: "Runs" });
    const payload = await within(section).findByText(/"note"/);
    expect(payload.tagName).toBe("PRE");
    expect(payload.textContent).toBe('{\n  "note": "<img src=x onerror=alert(1)>",\n  "n": 1\n}');
    expect(section.querySelector("img")).toBeNull();
    expect(within(section).getByText("quiet").tagName).toBe("STRONG");
  });

  it("rotates a signed webhook: copies the new URL and shows the new secret", async () => {
    const a = makeAutomation({
      webhook: true,
      hook: { url: null, hint: "x9Qa", signed: true, held: 0 },
    });
    const rotated: Automation = { ...a, hook: { ...a.hook!, hint: "Zt7p" } };
    const secrets = {
      url: "https://team.example.com/api/automation-hooks/new-1",
      signingSecret: "whsec_new",
    };
    const { m, copied } = mount(
      <AutomationDetail automation={a} focusRunId={null} onClose={() => {}} />,
      {
        [runsRoute({})]: { json: { runs: [], more: false } },
        "GET /api/automations/a1/revisions": { json: [] },
        "GET /api/automations/a1/deliveries?status=held": { json: [] },
        "POST /api/automations/a1/webhook": { json: { automation: rotated, secrets } },
      },
    );
    const hook = await screen.findByRole("region", { name: "Webhook" });
    expect(hook).toHaveTextContent("Its URL ends in …x9Qa.");
    await userEvent.click(within(hook).getByRole("button", { name: "Rotate" }));
    await userEvent.click(within(hook).getByRole("button", { name: "The old URL stops working" }));
    const step = await screen.findByRole("dialog", { name: "Its webhook" });
    expect(sent(m, "POST", "/api/automations/a1/webhook")[0]!.body).toEqual({ signed: true });
    expect(copied).toEqual([secrets.url]);
    expect(within(step).getByRole("textbox", { name: "Signing secret" })).toHaveValue("whsec_new");
    expect(await screen.findByText("New URL copied")).toBeInTheDocument();
  });

  it.each([
    [
      "a manual pause",
      { paused: true, pausedReason: "manual" as const, pausedBy: viewer.id },
      "Paused by Nelka Dev",
      null,
    ],
    [
      "a pause for failures",
      { paused: true, pausedReason: "failures" as const, consecutiveFailures: 3 },
      "Paused after 3 failed runs in a row. Check its last run, fix what's wrong, then resume it.",
      "Resume it first",
    ],
  ])("notes %s", async (_, fields, text, runTitle) => {
    mount(
      <AutomationDetail automation={makeAutomation(fields)} focusRunId={null} onClose={() => {}} />,
      {
        [runsRoute({})]: { json: { runs: [], more: false } },
        "GET /api/automations/a1/revisions": { json: [] },
      },
    );
    expect(await screen.findByText((t) => t.startsWith(text))).toBeInTheDocument();
    const run = screen.getByRole("button", { name: "Run now" });
    expect(run).toBeDisabled();
    if (runTitle) expect(run).toHaveAttribute("title", runTitle);
  });
});

describe("a room's way in", () => {
  it("the header button opens the room's details at Automations", () => {
    const openDialog = vi.fn();
    const Button = automationsArea.conversationSlots!.headerActions!.automations!;
    render(
      <>{Button({ conversation: general, compact: false, openDialog } as HeaderActionProps)}</>,
    );
    fireEvent.click(screen.getByRole("button", { name: "Automations in this room" }));
    expect(openDialog).toHaveBeenCalledWith({ kind: "roomDetails", tab: "automations" });
  });

  it("the tab is filled at install, and choosing a row closes the dialog for the page", async () => {
    automationsArea.install!();
    expect(roomDetailTabs.automations).toBeTypeOf("function");
    const onClose = vi.fn();
    const opened = vi.fn();
    const listen = (e: Event) => opened((e as CustomEvent).detail);
    window.addEventListener("pellmora:open-automations", listen);
    mount(<RoomAutomationsTab room={general} onClose={onClose} />, {
      "GET /api/automations?roomId=r1": { json: [makeAutomation()] },
    });
    expect(await screen.findByText(/Everyone in #general sees them\./)).toBeInTheDocument();
    await userEvent.click(await screen.findByRole("button", { name: /Morning digest/ }));
    expect(onClose).toHaveBeenCalled();
    expect(opened).toHaveBeenCalledWith({ automationId: "a1" });
    window.removeEventListener("pellmora:open-automations", listen);
  });
});

describe("the page", () => {
  it("opens at the automation and run asked for before it was there, once", async () => {
    const run = makeRun({ id: "ar7", output: "Seven runs in." });
    noteOpenTarget({ automationId: "a1", runId: "ar7" });
    mount(<AutomationsPage />, {
      "GET /api/automations": {
        json: [makeAutomation(), makeAutomation({ id: "a2", name: "Other" })],
      },
      [runsRoute({})]: { json: { runs: [run], more: false } },
      "GET /api/automations/a1/revisions": { json: [] },
    });
    const detail = await screen.findByRole("complementary", { name: "Morning digest" });
    expect(await within(detail).findByText("Seven runs in.")).toBeInTheDocument();
    expect(takeOpenTarget()).toBeNull();
    expect(screen.getByText("2 in the rooms you're in")).toBeInTheDocument();
  });
});

describe("the message pieces and the sidebar entry", () => {
  it("a failed run's marker gives its reason and opens its run", async () => {
    const opened = vi.fn();
    const listen = (e: Event) => opened((e as CustomEvent).detail);
    window.addEventListener("pellmora:open-automations", listen);
    const marker = {
      id: "msg-1",
      roomId: "r1",
      authorMemberId: scout.id,
      body: "",
      createdAt: "2026-03-02T08:00:00Z",
      system: {
        event: "automation_run",
        automationId: "a1",
        name: "Morning digest",
        runRecordId: "ar3",
        trigger: "manual",
        triggeredBy: viewer.id,
        agentId: scout.id,
        status: "failed",
        error: "The agent's computer went away.",
      },
    } as unknown as MessageRecord;
    mount(<RunMarker message={marker} />);
    expect(await screen.findByText(/Run now by Nelka Dev · Scout ·/)).toBeInTheDocument();
    expect(screen.getByText("The agent's computer went away.")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "View run" }));
    expect(opened).toHaveBeenCalledWith({ automationId: "a1", runId: "ar3" });
    window.removeEventListener("pellmora:open-automations", listen);
  });

  it("marks the sidebar entry while automations need a look", async () => {
    const seen: PageEntryExtra[] = [];
    const useEntry = automationsArea.sidebar!.entries!.automations!;
    function Probe() {
      seen.push(useEntry());
      return null;
    }
    const failed = makeAutomation({
      lastRun: { id: "ar1", runId: "run-1", status: "failed", createdAt: "2026-03-02T08:00:00Z" },
    });
    mount(<Probe />, { "GET /api/automations": { json: [failed, makeAutomation({ id: "a2" })] } });
    await waitFor(() =>
      expect(seen.at(-1)).toEqual({
        unread: true,
        title: "Automations: 1 needs a look",
        dot: true,
        dotLabel: "1 need a look",
      }),
    );
  });
});
