// A status reporter's settings page: Overview, Reporting, Who can ask, Questions, Controls and
// Activity in the agent page frame, with the reporter's own status line.
import { firstName, useWorkspace } from "../../../../lib/live";
import type { SectionNavItem } from "../../../../settings";
import { Banner, Spinner } from "../../../../ui";
import { agentRecord } from "../../../admin/types";
import { JobLogView } from "../../../jobLog";
import { OverviewSection } from "../../../overview";
import { AgentPageFrame } from "../../../settings/AgentPageFrame";
import { ActivitySection, useAgentActivity } from "../../../settings/activity";
import type { PremadePageProps } from "../../registry";
import { useReportersClient } from "../client";
import { FixedAccessRows } from "../FixedAccessRows";
import { useReporters } from "../store";
import { AskersSection } from "./AskersSection";
import { ReportingSection } from "./ReportingSection";
import { reporterStatusLine } from "./status";
import { useReporterRecord } from "./useReporterRecord";
import "../../../admin/admin.css";
import "./reporterPage.css";

/** The sections only the reporter's owner sees. */
const OWNER_ONLY = new Set(["reporting", "askers", "questions"]);
/** The sections a failed fetch of the record says nothing about. */
const WITHOUT_RECORD = new Set(["overview", "controls", "activity"]);

export function ReporterPage({
  agent,
  agents,
  section,
  onNavigate,
  onOpenConversation,
  narrow,
}: PremadePageProps) {
  const ws = useWorkspace();
  const client = useReportersClient();
  const reporters = useReporters();
  const info = agentRecord(agent);
  const owns = !!ws.me && info.ownerMemberId === ws.me.id;
  const { record, error, replace, refetchSoon } = useReporterRecord(agent.id, owns, client);
  const { stats } = useAgentActivity(agent.id);
  const listed = reporters.get(agent.id);
  const name = agent.displayName;
  const ownerName = info.ownerMemberId ? ws.member(info.ownerMemberId)?.displayName : undefined;

  const status = reporterStatusLine({
    enabled: record?.enabled ?? listed?.enabled ?? null,
    running: !!ws.agentRunning(agent.id),
    hasComputer: !!info.gatewayId,
    computer: ws.agentGateway(agent.id)?.name ?? null,
    online: ws.agentOnline(agent.id),
    owner: owns ? null : firstName(ownerName),
    canAsk: owns ? null : (listed?.canAsk ?? null),
  });

  const askersMark = !record
    ? null
    : record.askers === "workspace"
      ? "Everyone"
      : String(record.askers === "rooms" ? record.askerRooms.length : record.askerMembers.length);
  const runs = stats?.runsThisWeek ?? 0;
  const all: SectionNavItem[] = [
    { id: "overview", label: "Overview", icon: "sparkle" },
    {
      id: "reporting",
      label: "Reporting",
      icon: "activity",
      ...(record && {
        meta: record.enabled ? "On" : "Off",
        tone: record.enabled ? ("on" as const) : ("off" as const),
      }),
    },
    {
      id: "askers",
      label: "Who can ask",
      icon: "users",
      ...(askersMark && {
        meta: askersMark,
        ...(askersMark !== "Everyone" && { tone: "count" as const }),
      }),
    },
    { id: "questions", label: "Questions", icon: "message-square" },
    { id: "controls", label: "Controls", icon: "lock" },
    {
      id: "activity",
      label: "Activity",
      icon: "list-checks",
      ...(runs > 0 && { meta: String(runs), tone: "count" as const }),
    },
  ];
  const sections = all.filter((s) => owns || !OWNER_ONLY.has(s.id));

  const loading = (
    <p className="pm-admin-waiting" role="status">
      <Spinner size={14} /> Loading…
    </p>
  );

  const view = (active: string) => {
    switch (active) {
      case "overview":
        return (
          <OverviewSection
            agentId={agent.id}
            status={status}
            onNavigate={onNavigate}
            onOpenConversation={onOpenConversation}
            narrow={narrow}
          />
        );
      case "reporting":
        return record ? (
          <ReportingSection
            agentId={agent.id}
            record={record}
            client={client}
            replace={replace}
            refetchSoon={refetchSoon}
            onEnabledChanged={reporters.reload}
          />
        ) : (
          loading
        );
      case "askers":
        return record ? (
          <AskersSection
            agentId={agent.id}
            ownerId={info.ownerMemberId}
            record={record}
            client={client}
            replace={replace}
          />
        ) : (
          loading
        );
      case "questions":
        return (
          <JobLogView
            agentId={agent.id}
            title="Questions"
            subtitle={`Everything ${name} was asked, by whom, and what it said. Only you see this.`}
            empty="Nobody has asked it anything yet."
          />
        );
      case "controls":
        return (
          <div className="pm-reporter-page__section">
            <header className="pm-admin-head">
              <h3 className="pm-admin-title">Controls</h3>
              <p className="pm-admin-lead">
                {name} is a status reporter: read-only, and only about the folders{" "}
                {owns ? "you" : firstName(ownerName)} picked.
              </p>
            </header>
            <FixedAccessRows ownerName={owns ? undefined : ownerName} />
            <p className="pm-reporter-page__foot">
              These are fixed. No rule, tool, grant or sharing setting changes them.
            </p>
          </div>
        );
      case "activity":
        return (
          <ActivitySection
            agentId={agent.id}
            onNavigate={onNavigate}
            onOpenConversation={onOpenConversation}
            narrow={narrow}
          />
        );
      default:
        return null;
    }
  };

  return (
    <AgentPageFrame
      agent={agent}
      agents={agents}
      sections={sections}
      section={section}
      remember="reporter"
      status={status}
      onNavigate={onNavigate}
      narrow={narrow}
    >
      {(active) => (
        <div className="pm-reporter-page">
          {error && !WITHOUT_RECORD.has(active) && <Banner tone="danger">{error}</Banner>}
          {view(active)}
        </div>
      )}
    </AgentPageFrame>
  );
}
