// A status reporter's settings page: Overview, Reporting, Who can ask, Questions, Controls and
// Activity in the agent page frame, with the reporter's own status line.
import { firstName, useWorkspace } from "../../../../lib/live";
import type { SectionNavItem } from "../../../../settings";
import { agentRecord } from "../../../admin/types";
import { JobLogView } from "../../../jobLog";
import type { PremadePageProps } from "../../registry";
import { useReportersClient } from "../client";
import { FixedAccessRows } from "../FixedAccessRows";
import { useReporters } from "../store";
import { AskersSection } from "./AskersSection";
import { JobPageFrame, RecordLoading, switchMark } from "../../page/JobPageFrame";
import { ReportingSection } from "./ReportingSection";
import { reporterStatusLine } from "./status";
import { useReporterRecord } from "./useReporterRecord";
import "./reporterPage.css";
import { Isolate } from "../../../../ui";

/** The sections only the reporter's owner sees. */
const OWNER_ONLY = new Set(["reporting", "askers", "questions"]);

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
  const all: SectionNavItem[] = [
    { id: "reporting", label: "Reporting", icon: "activity", ...switchMark(record?.enabled) },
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
  ];
  const sections = all.filter((s) => owns || !OWNER_ONLY.has(s.id));

  const view = (active: string) => {
    switch (active) {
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
          <RecordLoading />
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
          <RecordLoading />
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
                <Isolate>{name}</Isolate> is a status reporter: read-only, and only about the
                folders {owns ? "you" : firstName(ownerName)} picked.
              </p>
            </header>
            <FixedAccessRows ownerName={owns ? undefined : ownerName} />
            <p className="pm-reporter-page__foot">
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
      remember="reporter"
      status={status}
      error={error}
      className="pm-reporter-page"
      view={view}
    />
  );
}
