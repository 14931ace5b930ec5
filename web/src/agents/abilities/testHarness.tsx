// A fake workspace and agent draft for the section tests: the draft keeps its values in React
// state so edits re-render the section as the real one does.
import { createContext, useContext, useState, type ReactNode } from "react";
import type { Gateway, Member } from "../../lib/api/types";
import { member } from "../../lib/live/testing";
import { ToastProvider } from "../../ui";
import type { AgentDraft, DraftSection, DraftValues } from "../draft";
import { dirtyFields, draftValuesOf } from "../draft/rules";
import { CATALOGUE } from "./testing";

export const current: { workspace: unknown; draft: AgentDraft | null } = {
  workspace: null,
  draft: null,
};

export const MIRA = member({ id: "m-mira", displayName: "Mira Okafor" });
export const TOMAS = member({ id: "m-tomas", displayName: "Tomás Berg" });
export const LAPTOP: Gateway = { id: "g-laptop", name: "Mira's laptop", online: true } as Gateway;

export function scout(agent: Record<string, unknown> = {}): Member {
  return member({
    id: "a-scout",
    kind: "agent",
    displayName: "Scout",
    handle: "scout",
    agent: {
      ownerMemberId: MIRA.id,
      gatewayId: LAPTOP.id,
      runtime: "claude-code",
      template: "researcher",
      accessLevel: "read_only",
      commandGroups: ["git-read", "gh-read"],
      web: true,
      permissionMode: "deny",
      shareMode: "private",
      ...agent,
    },
  });
}

export interface FakeOptions {
  agent: Member;
  me?: Member;
  manages?: boolean;
  api?: Record<string, unknown>;
  catalog?: () => Promise<unknown>;
}

export function fakeWorkspace({
  agent,
  me = MIRA,
  manages = true,
  api = {},
  catalog,
}: FakeOptions) {
  const members = new Map([MIRA, TOMAS, agent].map((m) => [m.id, m]));
  const fullApi = {
    server: `https://team-${Math.random()}.example.com`,
    workspaceId: "w1",
    capabilities: vi.fn(() => Promise.resolve(CATALOGUE)),
    permissionRules: vi.fn(() => Promise.resolve([])),
    addPermissionRule: vi.fn(() => Promise.resolve([])),
    removePermissionRule: vi.fn(() => Promise.resolve([])),
    computerSetup: vi.fn(() => Promise.resolve({ defaults: null, inventory: null })),
    setAgentDefaults: vi.fn(() => Promise.resolve({ defaults: null, inventory: null })),
    call: vi.fn(() => Promise.resolve({ tools: [], groups: [], cliPresets: [] })),
    ...api,
  };
  current.workspace = {
    api: fullApi,
    me,
    member: (id: string | null | undefined) => (id ? members.get(id) : undefined),
    canManageAgent: () => manages,
    state: { gateways: new Map([[LAPTOP.id, LAPTOP]]) },
  };
  const tools = { catalog: vi.fn(catalog ?? (() => Promise.resolve({ cliPresets: [] }))) };
  return { api: fullApi, tools };
}

/** Holds the draft of `agent`; `values` starts the form elsewhere than the saved agent. */
export function DraftHost({
  agent,
  values: start,
  children,
}: {
  agent: Member;
  values?: Partial<DraftValues>;
  children: ReactNode;
}) {
  const saved = draftValuesOf(agent);
  const [values, setValues] = useState<DraftValues>({ ...saved, ...start });
  const draft: AgentDraft = {
    agentId: agent.id,
    values,
    saved,
    errors: {},
    saving: null,
    set: (fields) => setValues((now) => ({ ...now, ...fields })),
    dirty: (section: DraftSection) => dirtyFields(values, saved, section),
    save: () => Promise.resolve(true),
    discard: () => setValues(saved),
  };
  current.draft = draft;
  return (
    <DraftContext.Provider value={draft}>
      <ToastProvider>{children}</ToastProvider>
    </DraftContext.Provider>
  );
}

const DraftContext = createContext<AgentDraft | null>(null);

export const draftModule = () => ({
  useAgentDraft: () => useContext(DraftContext),
  DraftSaveBar: function SaveBar({ section }: { section: DraftSection }) {
    const draft = useContext(DraftContext);
    return draft?.dirty(section).length ? <p>Unsaved {section}</p> : null;
  },
});
