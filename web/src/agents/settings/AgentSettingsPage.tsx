// The "agents" Settings page: the new-agent wizard or a premade job's set-up, the directory,
// the empty state, a premade agent's own page, or an agent's settings with its sections.
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useState,
  useSyncExternalStore,
} from "react";
import type { Member } from "../../lib/api/types";
import { inDesktopShell } from "../../lib/native";
import { useWorkspace, type WorkspaceValue } from "../../lib/live";
import { NoAgentsGuide } from "../../computers/NoAgentsGuide";
import { machineWord } from "../../computers/thisComputer";
import type { SectionNavItem, SettingsPageProps } from "../../settings";
import { NotBuiltPage } from "../../settings/slots";
import { AgentDirectory } from "../directory";
import { AgentDraftProvider } from "../draft";
import { agentRecord } from "../admin/types";
import { premadeJobs, type PremadeRegistry } from "../premade/registry";
import { NewAgentWizard } from "../wizard";
import { agentFacts, statusLine } from "./agentState";
import { AgentPageFrame } from "./AgentPageFrame";
import { AgentSwitcher } from "./AgentSwitcher";
import {
  agentSections,
  sectionVisible,
  type AgentSections,
  type SectionMark,
  type SectionMarkHook,
  type SectionViewer,
} from "./sections";
import "./settings.css";

/** Where the page takes its sections from; tests provide their own. */
export const AgentSectionsContext = createContext<AgentSections>(agentSections);
/** The premade jobs the page routes to; tests provide their own. */
export const PremadeJobsContext = createContext<PremadeRegistry>(premadeJobs);

function viewerOf(ws: WorkspaceValue, agent: Member): SectionViewer {
  const info = agentRecord(agent);
  const me = ws.me?.id;
  return {
    owns: !!me && info.ownerMemberId === me,
    uses: ws.canUseAgent(agent.id),
    manages: ws.canManageAgent(agent.id),
    actsAsOwner: ws.decidesAsOwner(agent.id),
    maintains: !!me && info.maintainers.includes(me),
    premade: !!info.job,
    sharesConfig: agent.agent?.configShared === true || info.copiedFrom !== null,
    features: ws.capabilities.features ?? [],
  };
}

const userAgent = () => (typeof navigator === "undefined" ? "" : navigator.userAgent);

/** "From {computer}", or "From its Mac/PC/computer" while it has none the viewer knows. */
export function inheritsLabel(computer: string | null | undefined, agentString: string): string {
  return computer ? `From ${computer}` : `From its ${machineWord(agentString)}`;
}

// A registration may bring a new hook under the same section: a new key keeps React's hook
// order per reader.
const hookIds = new WeakMap<SectionMarkHook, number>();
let nextHookId = 1;
function hookId(hook: SectionMarkHook): number {
  let id = hookIds.get(hook);
  if (id === undefined) hookIds.set(hook, (id = nextHookId++));
  return id;
}

/** Calls one section's mark hook and hands its mark up to the page. */
function MarkReader({
  section,
  agentId,
  useMark,
  onMark,
}: {
  section: string;
  agentId: string;
  useMark: SectionMarkHook;
  onMark(section: string, mark: SectionMark | null): void;
}) {
  const mark = useMark(agentId);
  const text = mark?.text;
  const tone = mark?.tone;
  useEffect(() => onMark(section, text ? { text, tone } : null), [onMark, section, text, tone]);
  useEffect(() => () => onMark(section, null), [onMark, section]);
  return null;
}

export function AgentSettingsPage({
  target,
  layout,
  onNavigate,
  onOpenConversation,
}: SettingsPageProps) {
  const ws = useWorkspace();
  const premade = useContext(PremadeJobsContext);
  useSyncExternalStore(premade.subscribe, premade.list, premade.list);
  const toTab = () => onNavigate({ tab: "agents" });

  if (target.agentId === "new") {
    return (
      <NewAgentWizard
        jobs={premade}
        premade={target.premade}
        onNavigate={onNavigate}
        onClose={toTab}
        onOpenConversation={onOpenConversation}
      />
    );
  }
  if (target.agentId === "directory") {
    return <AgentDirectory onNavigate={onNavigate} />;
  }

  // The agents the viewer owns or can use; the requested one, else the first.
  const listed = ws.agents.filter((a) => ws.canUseAgent(a.id) || ws.canManageAgent(a.id));
  const agent = listed.find((a) => a.id === target.agentId) ?? listed[0];
  if (!agent) {
    const mine = ws.me?.id;
    const hasComputer = [...ws.state.gateways.values()].some(
      (g) => !!mine && g.ownerMemberId === mine,
    );
    return (
      <NoAgentsGuide
        hasComputer={hasComputer}
        onAddComputer={() => onNavigate({ tab: "computers", addComputer: !inDesktopShell })}
        onCreateAgent={() => onNavigate({ tab: "agents", agentId: "new" })}
      />
    );
  }

  const job = agentRecord(agent).job;
  if (job) {
    const entry = premade.get(job);
    if (!entry) {
      // A job this version doesn't know: its own page would be wrong, the ordinary one unsafe.
      return (
        <section className="pm-agent-settings" aria-label={`${agent.displayName} settings`}>
          <header className="pm-agent-head">
            <AgentSwitcher
              agent={agent}
              agents={listed}
              premade={premade}
              onNavigate={onNavigate}
              onPick={(id) => onNavigate({ tab: "agents", agentId: id })}
            />
          </header>
          <NotBuiltPage label={`${agent.displayName}'s page`} icon="bot" />
        </section>
      );
    }
    return (
      <entry.Page
        key={agent.id}
        agent={agent}
        agents={listed}
        section={target.agentTab}
        onNavigate={onNavigate}
        onOpenConversation={onOpenConversation}
        narrow={layout.narrow}
      />
    );
  }

  return (
    // Another agent starts a fresh draft: unsaved changes of the last one are dropped.
    <AgentDraftProvider key={agent.id} agentId={agent.id}>
      <AgentPage
        agent={agent}
        agents={listed}
        target={target}
        layout={layout}
        onNavigate={onNavigate}
        onOpenConversation={onOpenConversation}
        premade={premade}
      />
    </AgentDraftProvider>
  );
}

function AgentPage({
  agent,
  agents,
  target,
  layout,
  onNavigate,
  onOpenConversation,
  premade,
}: SettingsPageProps & { agent: Member; agents: Member[]; premade: PremadeRegistry }) {
  const ws = useWorkspace();
  const registry = useContext(AgentSectionsContext);
  const sections = useSyncExternalStore(registry.subscribe, registry.list);
  const [marks, setMarks] = useState<Record<string, SectionMark | null>>({});
  const onMark = useCallback((section: string, mark: SectionMark | null) => {
    setMarks((now) => (sameMark(now[section], mark) ? now : { ...now, [section]: mark }));
  }, []);

  const viewer = viewerOf(ws, agent);
  const visible = sections.filter((s) => s.view && sectionVisible(s, viewer));
  const computer = ws.agentGateway(agent.id)?.name;
  const items: SectionNavItem[] = visible.map(({ id, label }) => {
    const mark = marks[id];
    const shown = id === "inherits" ? inheritsLabel(computer, userAgent()) : label;
    return mark ? { id, label: shown, meta: mark.text, tone: mark.tone } : { id, label: shown };
  });

  return (
    <>
      <AgentPageFrame
        agent={agent}
        agents={agents}
        sections={items}
        section={target.agentTab}
        remember="agent"
        status={statusLine(agentFacts(ws, agent))}
        onNavigate={onNavigate}
        narrow={layout.narrow}
        premade={premade}
      >
        {(active) => {
          const View = visible.find((s) => s.id === active)?.view;
          return (
            View && (
              <View
                agentId={agent.id}
                onNavigate={onNavigate}
                onOpenConversation={onOpenConversation}
                narrow={layout.narrow}
              />
            )
          );
        }}
      </AgentPageFrame>
      {visible.map(
        (s) =>
          s.useMark && (
            <MarkReader
              key={`${s.id}:${hookId(s.useMark)}`}
              section={s.id}
              agentId={agent.id}
              useMark={s.useMark}
              onMark={onMark}
            />
          ),
      )}
    </>
  );
}

function sameMark(a: SectionMark | null | undefined, b: SectionMark | null): boolean {
  return (a ?? null) === b || (!!a && !!b && a.text === b.text && a.tone === b.tone);
}
