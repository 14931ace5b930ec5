// A stand-in's settings page: Overview, Stand-in times, How it stands in, Try it, What it did,
// Controls and Activity in the agent page frame, with its own status line.
import { firstName, useWorkspace } from "../../../lib/live";
import type { SectionNavItem } from "../../../settings";
import { agentRecord } from "../../admin/types";
import { JobLogView } from "../../jobLog";
import type { PremadePageProps } from "../../premade";
import { JobPageFrame, RecordLoading, switchMark } from "../../premade/page/JobPageFrame";
import { useStandinsClient } from "../client";
import { FixedRows } from "../FixedRows";
import { TryItPanel } from "../tryIt";
import { PlanSection } from "./PlanSection";
import { isStandingIn, standInStatusLine } from "./status";
import { TimesSection } from "./TimesSection";
import { useStandInRecord } from "./useStandInRecord";
import "../standins.css";

export function StandInPage({
  agent,
  agents,
  section,
  onNavigate,
  onOpenConversation,
  narrow,
}: PremadePageProps) {
  const ws = useWorkspace();
  const client = useStandinsClient();
  const { record, error, replace, refetch } = useStandInRecord(agent.id, client);
  const name = agent.displayName;
  const first = firstName(ws.me?.displayName);
  const gateway = ws.agentGateway(agent.id);
  const hasComputer = !!agentRecord(agent).gatewayId;
  const now = new Date();

  const status = standInStatusLine(record, now);
  const sections: SectionNavItem[] = [
    {
      id: "times",
      label: "Stand-in times",
      icon: "calendar-clock",
      ...(isStandingIn(record) && { meta: "Now", tone: "on" as const }),
    },
    { id: "plan", label: "How it stands in", icon: "settings-2", ...switchMark(record?.enabled) },
    { id: "try", label: "Try it", icon: "play" },
    { id: "replies", label: "What it did", icon: "message-square" },
    { id: "controls", label: "Controls", icon: "lock" },
  ];

  const view = (active: string) => {
    switch (active) {
      case "times":
        return record ? (
          <TimesSection
            agentId={agent.id}
            agentName={name}
            first={first}
            record={record}
            computer={hasComputer ? { name: gateway?.name ?? "Its computer" } : null}
            client={client}
            refetch={refetch}
          />
        ) : (
          <RecordLoading />
        );
      case "plan":
        return record ? (
          <PlanSection
            agentId={agent.id}
            agentName={name}
            first={first}
            record={record}
            client={client}
            replace={replace}
          />
        ) : (
          <RecordLoading />
        );
      case "try":
        return (
          <div className="pm-standin-page__section">
            <header className="pm-admin-head">
              <h3 className="pm-admin-title">Try it</h3>
              <p className="pm-admin-lead">
                Write a message as if from a colleague and see what it would say, from its current
                time (or your defaults). Nothing is posted and nobody is told. It never answers you,
                so this is how you try it.
              </p>
            </header>
            <TryItPanel agentId={agent.id} />
          </div>
        );
      case "replies":
        return (
          <JobLogView
            agentId={agent.id}
            title="What it did"
            subtitle="Every message it could have stepped in for: what it said, the away notes it posted, and when it stayed out and why. Only you see this."
            empty="Nothing yet. When it stands in for you, everything it does shows here."
          />
        );
      case "controls":
        return (
          <div className="pm-standin-page__section">
            <header className="pm-admin-head">
              <h3 className="pm-admin-title">Controls</h3>
              <p className="pm-admin-lead">It replies for you, briefly, and nothing else.</p>
            </header>
            <FixedRows />
            <p className="pm-standin-page__foot">
              These are fixed. No rule, tool, grant or sharing setting changes them.
            </p>
          </div>
        );
      default:
        return null;
    }
  };

  return (
    <JobPageFrame
      agent={agent}
      agents={agents}
      section={section}
      onNavigate={onNavigate}
      onOpenConversation={onOpenConversation}
      narrow={narrow}
      sections={sections}
      remember="stand-in"
      status={status}
      overviewStatus={standInStatusLine(record, now, !!ws.agentRunning(agent.id))}
      error={error}
      className="pm-standin-page"
      view={view}
    />
  );
}
