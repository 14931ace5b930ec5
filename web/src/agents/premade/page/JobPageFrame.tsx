// A premade job's settings page in the agent page frame: Overview first and Activity last
// around the job's own sections, and a failed fetch of the job's record over the sections it
// speaks to.
import type { ReactNode } from "react";
import type { SectionNavItem } from "../../../settings";
import { Banner, Spinner } from "../../../ui";
import { OverviewSection } from "../../overview";
import { AgentPageFrame } from "../../settings/AgentPageFrame";
import { ActivitySection, useAgentActivity } from "../../settings/activity";
import type { PremadePageProps } from "../registry";
import "../../admin/admin.css";

/** The sections a failed fetch of the record says nothing about. */
const WITHOUT_RECORD = new Set(["overview", "controls", "activity"]);

export interface JobPageFrameProps extends PremadePageProps {
  /** The job's own sections, between Overview and Activity. */
  sections: SectionNavItem[];
  /** Under which name the last section shown is remembered. */
  remember: string;
  /** The status line under the switcher. */
  status: ReactNode;
  /** Overview's status line, when it says more than the frame's. */
  overviewStatus?: ReactNode;
  /** Why the record couldn't be fetched. */
  error: string | null;
  className: string;
  /** A job section's content. */
  view(active: string): ReactNode;
}

export function JobPageFrame({
  agent,
  agents,
  section,
  onNavigate,
  onOpenConversation,
  narrow,
  sections,
  remember,
  status,
  overviewStatus = status,
  error,
  className,
  view,
}: JobPageFrameProps) {
  const { stats } = useAgentActivity(agent.id);
  const runs = stats?.runsThisWeek ?? 0;
  const all: SectionNavItem[] = [
    { id: "overview", label: "Overview", icon: "sparkle" },
    ...sections,
    {
      id: "activity",
      label: "Activity",
      icon: "list-checks",
      ...(runs > 0 && { meta: String(runs), tone: "count" as const }),
    },
  ];

  const shown = (active: string) => {
    if (active === "overview") {
      return (
        <OverviewSection
          agentId={agent.id}
          status={overviewStatus}
          onNavigate={onNavigate}
          onOpenConversation={onOpenConversation}
          narrow={narrow}
        />
      );
    }
    if (active === "activity") {
      return (
        <ActivitySection
          agentId={agent.id}
          onNavigate={onNavigate}
          onOpenConversation={onOpenConversation}
          narrow={narrow}
        />
      );
    }
    return view(active);
  };

  return (
    <AgentPageFrame
      agent={agent}
      agents={agents}
      sections={all}
      section={section}
      remember={remember}
      status={status}
      onNavigate={onNavigate}
      narrow={narrow}
    >
      {(active) => (
        <div className={className}>
          {error && !WITHOUT_RECORD.has(active) && <Banner tone="danger">{error}</Banner>}
          {shown(active)}
        </div>
      )}
    </AgentPageFrame>
  );
}

/** A section's nav mark for the job's on/off switch, once the record has come. */
export const switchMark = (enabled: boolean | undefined) =>
  enabled === undefined
    ? {}
    : { meta: enabled ? "On" : "Off", tone: enabled ? ("on" as const) : ("off" as const) };

/** In place of a section whose record hasn't come yet. */
export function RecordLoading() {
  return (
    <p className="pm-admin-waiting" role="status">
      <Spinner size={14} /> Loading…
    </p>
  );
}
