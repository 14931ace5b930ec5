import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { member } from "../../lib/live/testing";
import type { SettingsTarget } from "../../settings";
import { settingsHarness, type Harness } from "../../settings/harness";
import { useSyncExternalStore } from "react";
import { AgentSectionsContext, AgentSettingsPage, createAgentSections, type SectionMark } from ".";

let harness: Harness;
afterEach(() => harness.fetch.restore());
vi.setConfig({ testTimeout: 15_000 });

const agent = (id: string, name: string, agentInfo: Record<string, unknown>) =>
  member({ id, kind: "agent", displayName: name, agent: agentInfo });

const members = [
  // Others' agents: one shared with everyone, one shared with the viewer to manage, one private.
  agent("a-atlas", "Atlas Bot", { ownerMemberId: "m-tomas", shareMode: "everyone" }),
  agent("a-quill", "Quill", {
    ownerMemberId: "m-tomas",
    shareMode: "people",
    shares: [{ memberId: "m-me", permission: "manage" }],
  }),
  agent("a-secret", "Secret", { ownerMemberId: "m-tomas", shareMode: "owner" }),
  member({ id: "m-tomas", displayName: "Tomás Berg" }),
];

function UsageStub({ agentId }: { agentId: string }) {
  return <p>Usage of {agentId}</p>;
}
function OverviewStub({ agentId }: { agentId: string }) {
  return <p>Overview of {agentId}</p>;
}

async function show(
  target: SettingsTarget,
  features = ["usage"],
  useMark?: (agentId: string) => SectionMark | null,
) {
  harness = settingsHarness({ role: "member", members, features });
  const sections = createAgentSections();
  sections.register("usage", { view: UsageStub, useMark });
  sections.register("overview", { view: OverviewStub });
  const onNavigate = vi.fn();
  render(
    <AgentSectionsContext.Provider value={sections}>
      <AgentSettingsPage
        target={target}
        layout={{ compact: false, narrow: false }}
        onNavigate={onNavigate}
      />
    </AgentSectionsContext.Provider>,
    { wrapper: harness.Wrapper },
  );
  await act(async () => {});
  await screen.findByRole("heading", { level: 2 });
  return { onNavigate };
}

describe("the agents settings page", () => {
  it("shows the requested agent's sections in order, usage to its managers", async () => {
    const { onNavigate } = await show({ tab: "agents", agentId: "a-quill", agentTab: "usage" });
    expect(await screen.findByRole("heading", { name: "Quill" })).toBeInTheDocument();
    expect(screen.getAllByRole("tab").map((t) => t.textContent)).toEqual(["Overview", "Usage"]);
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
    await show({ tab: "agents", agentId, agentTab: "usage" }, features);
    expect(screen.getAllByRole("tab").map((t) => t.textContent)).toEqual(["Overview"]);
    expect(screen.getByText(`Overview of ${agentId}`)).toBeInTheDocument();
  });

  it("falls back to the first agent the viewer may see, never a private one", async () => {
    await show({ tab: "agents", agentId: "a-secret" });
    expect(await screen.findByRole("heading", { name: "Atlas Bot" })).toBeInTheDocument();
    expect(screen.queryByText(/Secret/)).toBeNull();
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
    await show({ tab: "agents", agentId: "a-quill", agentTab: "usage" }, ["usage"], useCount);
    expect(screen.getAllByRole("tab").map((t) => t.textContent)).toEqual(["Overview", "Usage24"]);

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
});
