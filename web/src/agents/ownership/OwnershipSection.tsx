// An agent's Ownership section: whose it is, its maintainers, and handing it over.
import { useState } from "react";
import { useWorkspace } from "../../lib/live";
import { Badge, Banner, Button, Select } from "../../ui";
import { agentRecord } from "../admin/types";
import { useOwnershipClient, type Transfer } from "../clients/ownership";
import type { AgentSectionViewProps, SectionMark } from "../settings/sections";
import { useAction } from "../useAction";
import {
  handToOptions,
  isWorkspaceOwned,
  mayActOnOwnership,
  ownerLeftText,
  ownershipMark,
  ownershipText,
  pendingSinceText,
  pendingTransferText,
} from "./phrases";
import { useTransfers } from "./useTransfers";
import "../admin/admin.css";
import "./ownership.css";

export function OwnershipSection({ agentId }: AgentSectionViewProps) {
  const ws = useWorkspace();
  const { transfers, reload } = useTransfers();
  const agent = ws.member(agentId);
  if (!agent) return null;
  const record = agentRecord(agent);
  const me = ws.me;
  const workspaceOwned = isWorkspaceOwned(record);
  const mayAct = mayActOnOwnership(record, me);
  const ownerName =
    record.ownerMemberId && record.ownerMemberId !== me?.id
      ? ws.displayName(record.ownerMemberId)
      : null;
  const pending = transfers?.find((t) => t.agentId === agentId) ?? null;

  return (
    <div className="pm-ownership">
      <header className="pm-admin-head">
        <h3 className="pm-admin-title">Ownership</h3>
        <p className="pm-admin-lead">
          {ownershipText({
            agent: agent.displayName,
            workspaceOwned,
            funding: record.funding,
            ownerName,
          })}
        </p>
      </header>
      {record.needsOwnerSince && (
        <Banner tone="warning" icon="user-minus">
          {ownerLeftText(record.needsOwnerSince)}
        </Banner>
      )}
      <Maintainers agentId={agentId} mayAct={mayAct} />
      {mayAct && (
        <HandOver
          agentId={agentId}
          pending={pending}
          loading={transfers === null}
          onChange={reload}
        />
      )}
    </div>
  );
}

function Maintainers({ agentId, mayAct }: { agentId: string; mayAct: boolean }) {
  const ws = useWorkspace();
  const client = useOwnershipClient();
  const { busy, run } = useAction();
  const [picked, setPicked] = useState("");
  const agent = ws.member(agentId)!;
  const record = agentRecord(agent);
  const meId = ws.me?.id;
  const others = ws.people.filter((p) => !record.maintainers.includes(p.id));

  const change = async (name: string, send: () => Promise<typeof agent>) => {
    const member = await run(name, send);
    if (member) ws.upsertMember(member);
    return !!member;
  };
  const add = async () => {
    if (!picked) return;
    if (await change("add", () => client.addMaintainer(agentId, picked))) setPicked("");
  };

  return (
    <section className="pm-ownership__part" aria-labelledby={`${agentId}-maintainers`}>
      <div className="pm-ownership__part-head">
        <h4 className="pm-ownership__part-title" id={`${agentId}-maintainers`}>
          Maintainers
        </h4>
        <p className="pm-ownership__part-sub">
          They manage it and approve others' requests with its owner.
        </p>
      </div>
      {record.maintainers.length === 0 ? (
        <p className="pm-ownership__empty">None yet.</p>
      ) : (
        <ul className="pm-admin-list">
          {record.maintainers.map((id) => (
            <li key={id} className="pm-ownership__row">
              <span className="pm-ownership__name">{ws.displayName(id)}</span>
              {id === record.ownerMemberId && <Badge tone="neutral">accountable</Badge>}
              {(mayAct || id === meId) && (
                <Button
                  variant="ghost"
                  size="sm"
                  disabled={busy !== null}
                  aria-label={`Remove ${ws.displayName(id)}`}
                  onClick={() =>
                    void change(`remove:${id}`, () => client.removeMaintainer(agentId, id))
                  }
                >
                  Remove
                </Button>
              )}
            </li>
          ))}
        </ul>
      )}
      {mayAct && others.length > 0 && (
        <div className="pm-ownership__add">
          <Select
            aria-label="Add a maintainer"
            placeholder="Add a maintainer…"
            options={others.map((p) => ({ value: p.id, label: p.displayName }))}
            value={picked}
            onChange={(e) => setPicked(e.target.value)}
          />
          <Button
            variant="secondary"
            size="sm"
            disabled={!picked || busy !== null}
            onClick={() => void add()}
          >
            Add
          </Button>
        </div>
      )}
    </section>
  );
}

function HandOver({
  agentId,
  pending,
  loading,
  onChange,
}: {
  agentId: string;
  pending: Transfer | null;
  loading: boolean;
  onChange(): void;
}) {
  const ws = useWorkspace();
  const client = useOwnershipClient();
  const { busy, run } = useAction();
  const [to, setTo] = useState("");
  const record = agentRecord(ws.member(agentId)!);
  const people = ws.people.map((p) => ({ id: p.id, name: p.displayName }));
  const options = handToOptions(record, people, ws.state.workspace?.name ?? "this workspace");

  const ask = async () => {
    if (!to) return;
    const sent = await run("hand", () => client.handOver(agentId, to));
    if (!sent) return;
    setTo("");
    onChange();
  };
  const cancel = async (transfer: Transfer) => {
    const done = await run("cancel", async () => {
      await client.cancel(transfer.id);
      return true;
    });
    if (done) onChange();
  };

  return (
    <section className="pm-ownership__part" aria-labelledby={`${agentId}-hand-over`}>
      <div className="pm-ownership__part-head">
        <h4 className="pm-ownership__part-title" id={`${agentId}-hand-over`}>
          Hand it over
        </h4>
        <p className="pm-ownership__part-sub">
          It moves to their computer with their login, or a workspace computer. Its MCP servers, the
          owner's private memories, grants and approvals stay behind.
        </p>
      </div>
      {loading ? (
        <p className="pm-ownership__empty">Loading…</p>
      ) : pending ? (
        <div className="pm-ownership__pending" role="status">
          <span>
            <strong>
              {pendingTransferText(
                pending,
                pending.toMemberId ? (ws.member(pending.toMemberId)?.displayName ?? null) : null,
              )}
            </strong>
            <span className="pm-ownership__since">{pendingSinceText(pending)}</span>
          </span>
          <Button
            variant="secondary"
            size="sm"
            disabled={busy !== null}
            onClick={() => void cancel(pending)}
          >
            Cancel
          </Button>
        </div>
      ) : (
        <div className="pm-ownership__add">
          <Select
            aria-label="Hand it to"
            placeholder="Hand it to…"
            options={options}
            value={to}
            onChange={(e) => setTo(e.target.value)}
          />
          <Button
            variant="secondary"
            size="sm"
            disabled={!to || busy !== null}
            onClick={() => void ask()}
          >
            Ask them
          </Button>
        </div>
      )}
    </section>
  );
}

/** "Needs owner" or "Workspace". */
export function useOwnershipMark(agentId: string): SectionMark | null {
  const ws = useWorkspace();
  const agent = ws.member(agentId);
  return agent ? ownershipMark(agentRecord(agent)) : null;
}
