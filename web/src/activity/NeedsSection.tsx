// "Needs your decision" above the Agents tab's list: every open item in the registry's order,
// approvals drawn here, other kinds by their own row or as a plain line.
import { useState, useSyncExternalStore } from "react";
import { errorText } from "../lib/api/errors";
import { firstName, plainText, useLive, useLiveWorkspace, type Approval } from "../lib/live";
import { Button, Icon, useToast } from "../ui";
import { needEntries, needSources, subscribeNeedSources, type NeedEntry } from "./needs";

export function useNeedEntries(): NeedEntry[] {
  const live = useLiveWorkspace();
  const sources = useSyncExternalStore(subscribeNeedSources, needSources, needSources);
  const viewerId = live.viewer.memberId;
  return useLive(
    (s) => needEntries(s, viewerId, sources),
    (a, b) => a.length === b.length && a.every((e, i) => e.item === b[i]!.item),
    sources,
  );
}

export function NeedsSection({ entries }: { entries: readonly NeedEntry[] }) {
  const sources = useSyncExternalStore(subscribeNeedSources, needSources, needSources);
  if (entries.length === 0) return null;
  return (
    <section className="pm-activity__needs" aria-label="Needs your decision">
      <h2 className="pm-activity__section-head">
        Needs your decision <span className="pm-activity__group-count">{entries.length}</span>
      </h2>
      <ul className="pm-activity__need-list">
        {entries.map((e) => {
          const source = sources[e.kind];
          const Row = source.Row ?? (e.kind === "approval" ? ApprovalRow : null);
          return (
            <li key={e.key} className="pm-activity__need" data-kind={e.kind}>
              {Row ? (
                <Row item={e.item} />
              ) : (
                <span className="pm-activity__need-line">
                  <Icon name="circle-alert" size={14} />
                  {source.line(e.item)}
                </span>
              )}
            </li>
          );
        })}
      </ul>
    </section>
  );
}

export function ApprovalRow({ item }: { item: unknown }) {
  const approval = item as Approval;
  const live = useLiveWorkspace();
  const members = useLive((s) => s.members);
  const toast = useToast();
  const [busy, setBusy] = useState(false);
  const run = approval.run;
  const requester = firstName(
    run.requestedBy ? members.get(run.requestedBy)?.displayName : undefined,
  );
  const agent = members.get(run.agentMemberId)?.displayName || "your agent";
  const request = Array.from(plainText(approval.text ?? ""))
    .slice(0, 180)
    .join("");
  const decide = async (approve: boolean) => {
    setBusy(true);
    try {
      await (approve ? live.api.approveRun(run.id) : live.api.declineRun(run.id));
      toast(approve ? `Approved. ${agent} will start.` : "Declined");
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="pm-activity__approval">
      <div className="pm-activity__approval-text">
        <div>
          {requester} asks {agent}
          {approval.where ? ` in ${approval.where}` : ""}
        </div>
        {request && <div className="pm-activity__text">“{request}”</div>}
      </div>
      <div className="pm-activity__approval-actions">
        <Button variant="secondary" size="sm" disabled={busy} onClick={() => void decide(false)}>
          Decline
        </Button>
        <Button variant="agent" size="sm" disabled={busy} onClick={() => void decide(true)}>
          Approve
        </Button>
      </div>
    </div>
  );
}
