import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useSyncExternalStore } from "react";
import { member } from "../../lib/live/testing";
import type { Member } from "../../lib/api/types";
import type { SettingsTarget } from "../../settings";
import { settingsHarness, type Harness } from "../../settings/harness";
import { useAgentDraft } from "../draft";
import { createPremadeRegistry, type PremadeJob } from "../premade/registry";
import {
  AgentSectionsContext,
  AgentSettingsPage,
  createAgentSections,
  PremadeJobsContext,
  STAND_IN_TAKEN,
  type SectionMark,
} from ".";
import { useOverviewMark, useRunsOnMark } from "./marks";

vi.mock("../wizard", () => ({
  NewAgentWizard: ({ onClose, premade }: { onClose(): void; premade?: string }) => (
    <button type="button" onClick={onClose}>
      {premade ? `Close the wizard on ${premade}` : "Close the wizard"}
    </button>
  ),
}));

let harness: Harness;
afterEach(() => {
  harness.fetch.restore();
  localStorage.clear();
  vi.useRealTimers();
});
vi.setConfig({ testTimeout: 15_000 });

const agent = (id: string, name: string, agentInfo: Record<string, unknown>) =>
  member({ id, kind: "agent", displayName: name, handle: name.toLowerCase(), agent: agentInfo });

const tomas = member({ id: "m-tomas", displayName: "Tomás Berg" });
const shared = [
  // Others' agents: one shared with everyone, one shared with the viewer to manage, one private.
  agent("a-atlas", "Atlas Bot", { ownerMemberId: "m-tomas", shareMode: "everyone" }),
  agent("a-quill", "Quill", {
    ownerMemberId: "m-tomas",
    shareMode: "people",
    shares: [{ memberId: "m-me", permission: "manage" }],
    runtime: "codex",
  }),
  agent("a-secret", "Secret", { ownerMemberId: "m-tomas", shareMode: "owner" }),
  tomas,
];
const mine = [
  agent("a-scout", "Scout", { ownerMemberId: "m-me", gatewayId: "g-1", purpose: "Research" }),
  agent("a-scribe", "Scribe", { ownerMemberId: "m-me" }),
  agent("a-status", "Status", { ownerMemberId: "m-me", job: "status_reporter", gatewayId: "g-1" }),
];
const desktop = { id: "g-1", name: "Nelka's desktop", ownerMemberId: "m-me", online: true };

function UsageStub({ agentId }: { agentId: string }) {
  return <p>Usage of {agentId}</p>;
}
function OverviewStub({ agentId }: { agentId: string }) {
  const draft = useAgentDraft();
  return (
    <div>
      <p>Overview of {agentId}</p>
      <button type="button" onClick={() => draft.set({ purpose: "Changed" })}>
        Change the purpose
      </button>
    </div>
  );
}
function RunsOnStub() {
  return <p>Runs on</p>;
}

const job = (id: string, label: string): PremadeJob => ({
  job: id,
  label,
  description: "",
  icon: "activity",
  Flow: ({ onCancel }) => (
    <button type="button" onClick={onCancel}>
      Leave the {label} set-up
    </button>
  ),
  Page: ({ agent: a, section }) => (
    <p>
      {label} page of {a.id} at {section ?? "its start"}
    </p>
  ),
});

interface Show {
  members?: Member[];
  features?: string[];
  useMark?: (agentId: string) => SectionMark | null;
  jobs?: PremadeJob[];
}

async function show(target: SettingsTarget, options: Show = {}) {
  const {
    members = shared,
    features = ["usage"],
    useMark,
    jobs = [job("status_reporter", "Status reporter")],
  } = options;
  harness = settingsHarness({ role: "member", members, features, gateways: [desktop] });
  const sections = createAgentSections();
  sections.register("usage", { view: UsageStub, useMark });
  sections.register("overview", { view: OverviewStub, useMark: useOverviewMark });
  sections.register("runs-on", { view: RunsOnStub, useMark: useRunsOnMark });
  const onNavigate = vi.fn();
  const premade = createPremadeRegistry(jobs);
  const page = (t: SettingsTarget) => (
    <PremadeJobsContext.Provider value={premade}>
      <AgentSectionsContext.Provider value={sections}>
        <AgentSettingsPage
          target={t}
          layout={{ compact: false, narrow: false }}
          onNavigate={onNavigate}
        />
      </AgentSectionsContext.Provider>
    </PremadeJobsContext.Provider>
  );
  const view = render(page(target), { wrapper: harness.Wrapper });
  await act(async () => {});
  return { onNavigate, rerender: (t: SettingsTarget) => view.rerender(page(t)) };
}

const tabs = () => screen.getAllByRole("tab").map((t) => t.textContent);
const switcherButton = () => screen.getByTitle("Switch agent");

describe("the agents settings page", () => {
  it("shows the requested agent's sections in order, usage to its managers", async () => {
    const { onNavigate } = await show({ tab: "agents", agentId: "a-quill", agentTab: "usage" });
    expect(await screen.findByRole("region", { name: "Quill settings" })).toBeInTheDocument();
    expect(tabs()).toEqual(["Overview", "Runs onNone", "Usage"]);
    expect(screen.getByRole("tab", { name: "Usage" })).toHaveAttribute("aria-selected", "true");
    expect(screen.getByText("Usage of a-quill")).toBeInTheDocument();

    await userEvent.click(screen.getByRole("tab", { name: "Overview" }));
    expect(onNavigate).toHaveBeenCalledWith({
      tab: "agents",
      agentId: "a-quill",
      agentTab: "overview",
    });
  });

  it.each([
    ["someone who only uses the agent", "a-atlas", ["usage"]],
    ["a manager without the feature", "a-quill", []],
  ])("hides usage from %s", async (_, agentId, features) => {
    await show({ tab: "agents", agentId, agentTab: "usage" }, { features });
    expect(tabs()).not.toContain("Usage");
    expect(screen.getByText(`Overview of ${agentId}`)).toBeInTheDocument();
  });

  it.each([
    ["shares its configuration", { configShared: true }, true],
    ["was copied from one", { copiedFrom: { agentId: "a-other", version: 2 } }, true],
    ["has nothing to do with one", {}, false],
  ])("shows Versions to someone who only uses an agent that %s: %s", async (_, extra, shown) => {
    const atlas = agent("a-atlas", "Atlas Bot", {
      ownerMemberId: "m-tomas",
      shareMode: "everyone",
      ...extra,
    });
    harness = settingsHarness({
      role: "member",
      members: [atlas, tomas],
      features: ["agent-configs"],
    });
    const sections = createAgentSections();
    sections.register("overview", { view: OverviewStub });
    sections.register("versions", { view: () => <p>Versions</p> });
    render(
      <AgentSectionsContext.Provider value={sections}>
        <AgentSettingsPage
          target={{ tab: "agents", agentId: "a-atlas" }}
          layout={{ compact: false, narrow: false }}
          onNavigate={vi.fn()}
        />
      </AgentSectionsContext.Provider>,
      { wrapper: harness.Wrapper },
    );
    await act(async () => {});
    expect(tabs()).toEqual(shown ? ["Overview", "Versions"] : ["Overview"]);
  });

  it("falls back to the first agent the viewer may see, never a private one", async () => {
    await show({ tab: "agents", agentId: "a-secret" });
    expect(await screen.findByRole("region", { name: "Atlas Bot settings" })).toBeInTheDocument();
    expect(screen.queryByText(/Secret/)).toBeNull();
  });

  it("heads the page with the switcher and the status line", async () => {
    await show({ tab: "agents", agentId: "a-quill" });
    expect(switcherButton()).toHaveTextContent("QuillNo computer · Tomás's");
    expect(screen.getByText("No computer yet · Codex · Tomás's")).toBeInTheDocument();
  });

  it("opens at the remembered section, and remembers the one requested", async () => {
    localStorage.setItem("pellmora.section.agent.v1", "usage");
    const { rerender } = await show({ tab: "agents", agentId: "a-quill" });
    expect(screen.getByText("Usage of a-quill")).toBeInTheDocument();

    // An agent without that section opens at its first, and doesn't forget it.
    rerender({ tab: "agents", agentId: "a-atlas" });
    expect(screen.getByText("Overview of a-atlas")).toBeInTheDocument();
    expect(localStorage.getItem("pellmora.section.agent.v1")).toBe("usage");

    rerender({ tab: "agents", agentId: "a-quill", agentTab: "runs-on" });
    expect(localStorage.getItem("pellmora.section.agent.v1")).toBe("runs-on");
  });

  it("marks a section for the agent shown, and follows the mark as it changes", async () => {
    let counts: Record<string, number> = { "a-quill": 24 };
    const listeners = new Set<() => void>();
    const useCount = (agentId: string): SectionMark | null => {
      const n = useSyncExternalStore(
        (fn) => {
          listeners.add(fn);
          return () => listeners.delete(fn);
        },
        () => counts[agentId],
      );
      return n === undefined ? null : { text: String(n), tone: "count" };
    };
    await show({ tab: "agents", agentId: "a-quill", agentTab: "usage" }, { useMark: useCount });
    expect(screen.getByRole("tab", { name: /Usage/ })).toHaveTextContent("Usage24");

    act(() => {
      counts = { "a-quill": 23 };
      listeners.forEach((fn) => fn());
    });
    expect(screen.getByRole("tab", { name: /Usage/ })).toHaveTextContent("Usage23");
    act(() => {
      counts = {};
      listeners.forEach((fn) => fn());
    });
    expect(screen.getByRole("tab", { name: /Usage/ })).toHaveTextContent(/^Usage$/);
  });

  it("marks unsaved draft changes, and drops them with the agent", async () => {
    const { rerender } = await show(
      { tab: "agents", agentId: "a-scout", agentTab: "overview" },
      { members: [...shared, ...mine] },
    );
    expect(tabs().slice(0, 2)).toEqual(["Overview", "Runs onOnline"]);
    await userEvent.click(screen.getByRole("button", { name: "Change the purpose" }));
    expect(screen.getByRole("tab", { name: /Overview/ })).toHaveTextContent("OverviewUnsaved");

    rerender({ tab: "agents", agentId: "a-scribe", agentTab: "overview" });
    await act(async () => {});
    expect(screen.getByRole("tab", { name: /Overview/ })).toHaveTextContent(/^Overview$/);
    rerender({ tab: "agents", agentId: "a-scout", agentTab: "overview" });
    await act(async () => {});
    expect(screen.getByRole("tab", { name: /Overview/ })).toHaveTextContent(/^Overview$/);
  });
});

describe("what the agents tab shows", () => {
  it("closes the wizard back to the tab", async () => {
    const { onNavigate } = await show({ tab: "agents", agentId: "new" });
    await userEvent.click(screen.getByRole("button", { name: "Close the wizard" }));
    expect(onNavigate).toHaveBeenCalledWith({ tab: "agents" });
  });

  it("hands a premade job to the wizard, which opens its set-up", async () => {
    await show({ tab: "agents", agentId: "new", premade: "status_reporter" });
    expect(
      screen.getByRole("button", { name: "Close the wizard on status_reporter" }),
    ).toBeInTheDocument();
  });

  it("shows the agent directory at its own id", async () => {
    await show({ tab: "agents", agentId: "directory" });
    expect(screen.getByRole("heading", { name: "Agent directory" })).toBeInTheDocument();
  });

  it("shows a premade agent by its job's page, at the requested section", async () => {
    await show(
      { tab: "agents", agentId: "a-status", agentTab: "askers" },
      { members: [...shared, ...mine] },
    );
    expect(screen.getByText("Status reporter page of a-status at askers")).toBeInTheDocument();
  });

  it("never shows the ordinary page for a job this version doesn't know", async () => {
    const standIn = agent("a-stand", "Mira's stand-in", {
      ownerMemberId: "m-me",
      job: "stand_in",
    });
    await show({ tab: "agents", agentId: "a-stand" }, { members: [...shared, standIn] });
    expect(
      screen.getByText("Mira's stand-in's page isn't in this version of the app yet."),
    ).toBeInTheDocument();
    expect(screen.queryByText(/Overview of/)).toBeNull();
    expect(screen.queryByRole("tab")).toBeNull();
  });

  it("guides someone without agents to a computer and a new agent", async () => {
    const { onNavigate } = await show({ tab: "agents" }, { members: [tomas] });
    expect(screen.getByRole("heading", { name: "No agents yet." })).toBeInTheDocument();
    // The viewer owns a computer already: its step is done, the agent is next.
    await userEvent.click(screen.getByRole("button", { name: "New agent" }));
    expect(onNavigate).toHaveBeenCalledWith({ tab: "agents", agentId: "new" });
    await userEvent.click(screen.getByRole("button", { name: "Add a computer" }));
    expect(onNavigate).toHaveBeenCalledWith({ tab: "computers", addComputer: true });
  });
});

describe("the agent switcher", () => {
  const everyone = [...shared, ...mine];
  const standInJobs = [job("status_reporter", "Status reporter"), job("stand_in", "Stand-in")];

  const openSwitcher = async () => {
    await userEvent.click(switcherButton());
    return screen.getByRole("dialog", { name: "Switch agent" });
  };
  const focused = () => document.activeElement as HTMLElement;

  it("groups the agents with their lines, checks the current one and lists the actions", async () => {
    const standIn = agent("a-stand", "Stand-in", { ownerMemberId: "m-me", job: "stand_in" });
    await show(
      { tab: "agents", agentId: "a-scout" },
      { members: [...everyone, standIn], jobs: standInJobs, features: ["agent-configs"] },
    );
    const pop = await openSwitcher();
    const group = (name: string) =>
      within(within(pop).getAllByRole("group", { name })[0]!)
        .getAllByRole("menuitemradio")
        .map((r) => r.textContent);
    expect(group("Your agents")).toEqual([
      "ScoutClaude Code · Nelka's desktop · Ready",
      "ScribeClaude Code · No computer",
    ]);
    expect(group("Premade")).toEqual([
      "Stand-inStand-inOnly you see it · No computer",
      "StatusReporterAnswers teammates · Nelka's desktop · Ready",
    ]);
    expect(group("Shared with you")).toEqual([
      "Atlas BotTomás's · Claude Code · No computer",
      "QuillTomás's · Codex · No computer",
    ]);
    expect(within(pop).getByRole("menuitemradio", { name: /^Scout/ })).toHaveAttribute(
      "aria-checked",
      "true",
    );
    const actions = within(pop).getAllByRole("menuitem");
    expect(actions.map((a) => [a.textContent, a.title, (a as HTMLButtonElement).disabled])).toEqual(
      [
        ["New agent", "", false],
        ["Agent directory", "", false],
        ["Status reporter", "Set up a status reporter", false],
        ["Stand-in", STAND_IN_TAKEN, true],
      ],
    );
  });

  it("goes to the wizard, the directory or a premade set-up from its footer", async () => {
    const { onNavigate } = await show({ tab: "agents", agentId: "a-scout" }, { members: everyone });
    await userEvent.click(
      within(await openSwitcher()).getByRole("menuitem", { name: "New agent" }),
    );
    expect(onNavigate).toHaveBeenLastCalledWith({ tab: "agents", agentId: "new" });
    expect(screen.queryByRole("dialog")).toBeNull();
    // No "agent-configs": no directory.
    const pop = await openSwitcher();
    expect(within(pop).queryByRole("menuitem", { name: "Agent directory" })).toBeNull();
    await userEvent.click(within(pop).getByRole("menuitem", { name: "Status reporter" }));
    expect(onNavigate).toHaveBeenLastCalledWith({
      tab: "agents",
      agentId: "new",
      premade: "status_reporter",
    });
  });

  it("cycles through agents and actions with the arrows, and picks with Enter keeping the section", async () => {
    const { onNavigate } = await show(
      { tab: "agents", agentId: "a-scout", agentTab: "runs-on" },
      { members: everyone },
    );
    switcherButton().focus();
    await userEvent.keyboard("{Enter}");
    expect(focused()).toHaveTextContent(/^Scout/);
    await userEvent.keyboard("{ArrowUp}");
    // Up from the first row wraps to the last action.
    expect(focused()).toHaveTextContent("Status reporter");
    await userEvent.keyboard("{ArrowDown}");
    expect(focused()).toHaveTextContent(/^Scout/);
    await userEvent.keyboard("{ArrowDown}{ArrowDown}{ArrowDown}");
    expect(focused()).toHaveTextContent(/^Atlas Bot/);
    await userEvent.keyboard("{Enter}");
    expect(onNavigate).toHaveBeenCalledWith({
      tab: "agents",
      agentId: "a-atlas",
      agentTab: "runs-on",
    });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(switcherButton()).toHaveFocus();
  });

  it("jumps by letters typed within 700 ms of each other", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2026-03-02T10:00:00Z"));
    await show({ tab: "agents", agentId: "a-quill" }, { members: everyone });
    await openSwitcher();
    const type = (key: string, afterMs: number) => {
      vi.setSystemTime(Date.now() + afterMs);
      fireEvent.keyDown(focused(), { key });
    };
    type("s", 0);
    expect(focused()).toHaveTextContent(/^Scout/);
    type("c", 600);
    type("r", 700);
    expect(focused()).toHaveTextContent(/^Scribe/);
    // A pause longer than 700 ms starts a new prefix.
    type("a", 701);
    expect(focused()).toHaveTextContent(/^Atlas Bot/);
    // Nothing starts with the prefix: the cursor stays.
    type("x", 100);
    expect(focused()).toHaveTextContent(/^Atlas Bot/);
  });

  it("closes on Escape back to its button, and on a press outside", async () => {
    await show({ tab: "agents", agentId: "a-scout" }, { members: everyone });
    await openSwitcher();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(switcherButton()).toHaveFocus();

    await openSwitcher();
    fireEvent.pointerDown(document.body);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("searches more than six agents by name, handle and purpose", async () => {
    const many = ["Alpha", "Bravo", "Charlie", "Delta", "Echo"].map((n) =>
      agent(`a-${n.toLowerCase()}`, n, { ownerMemberId: "m-me" }),
    );
    const { onNavigate } = await show(
      { tab: "agents", agentId: "a-scout" },
      { members: [...everyone, ...many] },
    );
    const pop = await openSwitcher();
    const search = within(pop).getByRole("searchbox", { name: "Find an agent" });
    expect(search).toHaveFocus();
    await userEvent.keyboard("resea");
    expect(
      within(pop)
        .getAllByRole("menuitemradio")
        .map((r) => r.textContent),
    ).toEqual(["ScoutClaude Code · Nelka's desktop · Ready"]);
    await userEvent.clear(search);
    await userEvent.type(search, "zz");
    expect(within(pop).getByText("No agents match “zz”.")).toBeInTheDocument();
    await userEvent.clear(search);
    await userEvent.type(search, "ech{Enter}");
    expect(onNavigate).toHaveBeenCalledWith({
      tab: "agents",
      agentId: "a-echo",
      agentTab: "overview",
    });
  });
});
