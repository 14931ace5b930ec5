// The "agents" Settings page: the target agent's name and the sections the viewer may see.
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useState,
  useSyncExternalStore,
} from "react";
import type { Member } from "../../lib/api/types";
import { useWorkspace, type WorkspaceValue } from "../../lib/live";
import { SectionHead, SectionNav, type SettingsPageProps } from "../../settings";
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

function viewerOf(ws: WorkspaceValue, agent: Member): SectionViewer {
  const info = agent.agent as
    { ownerMemberId?: string | null; maintainers?: string[]; job?: string | null } | undefined;
  const me = ws.me?.id;
  return {
    owns: !!me && info?.ownerMemberId === me,
    uses: ws.canUseAgent(agent.id),
    manages: ws.canManageAgent(agent.id),
    actsAsOwner: ws.decidesAsOwner(agent.id),
    maintains: !!me && !!info?.maintainers?.includes(me),
    premade: !!info?.job,
    features: ws.capabilities.features ?? [],
  };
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
  markKey,
  agentId,
  useMark,
  onMark,
}: {
  markKey: string;
  agentId: string;
  useMark: SectionMarkHook;
  onMark(key: string, mark: SectionMark | null): void;
}) {
  const mark = useMark(agentId);
  const text = mark?.text;
  const tone = mark?.tone;
  useEffect(() => onMark(markKey, text ? { text, tone } : null), [onMark, markKey, text, tone]);
  return null;
}

export function AgentSettingsPage({ target, layout, onNavigate }: SettingsPageProps) {
  const ws = useWorkspace();
  const registry = useContext(AgentSectionsContext);
  const sections = useSyncExternalStore(registry.subscribe, registry.list);
  // The agents the viewer owns or can use; the requested one, else the first.
  const listed = ws.agents.filter((a) => ws.canUseAgent(a.id) || ws.canManageAgent(a.id));
  const agent = listed.find((a) => a.id === target.agentId) ?? listed[0];
  // Marks by "{agent id}:{section id}", so another agent's never show.
  const [marks, setMarks] = useState<Record<string, SectionMark | null>>({});
  const onMark = useCallback((key: string, mark: SectionMark | null) => {
    setMarks((now) => (sameMark(now[key], mark) ? now : { ...now, [key]: mark }));
  }, []);

  if (!agent) {
    return (
      <div className="pm-agent-settings">
        <SectionHead title="Agents" sub="No agents yet." />
      </div>
    );
  }

  const viewer = viewerOf(ws, agent);
  const visible = sections.filter((s) => s.view && sectionVisible(s, viewer));
  const active = visible.find((s) => s.id === target.agentTab) ?? visible[0];
  const View = active?.view;
  return (
    <div className="pm-agent-settings">
      <SectionHead title={agent.displayName} />
      {active && View && (
        <SectionNav
          sections={visible.map(({ id, label }) => {
            const mark = marks[`${agent.id}:${id}`];
            return mark ? { id, label, meta: mark.text, tone: mark.tone } : { id, label };
          })}
          active={active.id}
          label={`${agent.displayName}'s settings`}
          narrow={layout.narrow}
          onSelect={(id) => onNavigate({ tab: "agents", agentId: agent.id, agentTab: id })}
        >
          <View key={agent.id} agentId={agent.id} />
        </SectionNav>
      )}
      {visible.map(
        (s) =>
          s.useMark && (
            <MarkReader
              key={`${agent.id}:${s.id}:${hookId(s.useMark)}`}
              markKey={`${agent.id}:${s.id}`}
              agentId={agent.id}
              useMark={s.useMark}
              onMark={onMark}
            />
          ),
      )}
    </div>
  );
}

function sameMark(a: SectionMark | null | undefined, b: SectionMark | null): boolean {
  return (a ?? null) === b || (!!a && !!b && a.text === b.text && a.tone === b.tone);
}
