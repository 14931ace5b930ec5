// Settings › Workspace › Knowledge: how long facts stay checked, and which agents write directly.
import { useState } from "react";
import { errorText } from "../../lib/api";
import { useWorkspace } from "../../lib/live";
import { Button, Choices, Toggle, useToast } from "../../ui";
import { SectionHead, SettingsGroup } from "../../settings";
import { knowledgeClient, type KnowledgeSettings as Settings } from "../client";
import { openKnowledge } from "../opener";
import { useKnowledgeOverview } from "../store";
import { agentDetail, periodChoices, trustableAgents, withTrust } from "./settings";
import "./settings.css";

const SUB =
  "The team's shared pages, people's bios, and facts someone keeps checked. Agents read them, and propose edits a person approves.";
const TRUST_DETAIL =
  "Other agents propose their edits, and a person approves each one. A trusted agent's edits apply at once, but only where the person it's working for could make them; each shows in the page's history.";

export function KnowledgeSettings() {
  const ws = useWorkspace();
  const toast = useToast();
  const { overview, error, refresh } = useKnowledgeOverview();
  const owner = ws.me?.role === "owner";
  // What was just sent shows until the overview brings it back.
  const [pending, setPending] = useState<Partial<Settings> | null>(null);
  const settings = overview ? { ...overview.settings, ...pending } : null;

  const change = async (next: { reviewDays: number } | { trustedAgentIds: string[] }) => {
    setPending(next);
    try {
      await knowledgeClient(ws.api).settings(next);
      await refresh();
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setPending(null);
    }
  };

  const agents = trustableAgents(ws.agents);
  const busy = !owner || pending !== null;
  return (
    <div className="kb-settings">
      <SectionHead
        title="Knowledge"
        sub={SUB}
        action={
          <Button variant="secondary" icon="book-open" onClick={() => openKnowledge({})}>
            Open Knowledge
          </Button>
        }
      />
      {!owner && <p className="kb-settings__muted">Only workspace owners change these.</p>}
      {!settings ? (
        error ? (
          <p className="kb-settings__error" role="alert">
            {errorText(error)}
          </p>
        ) : (
          <p className="kb-settings__muted">Loading…</p>
        )
      ) : (
        <>
          <SettingsGroup title="Facts are due for review">
            <Choices
              options={periodChoices(settings.reviewDays).map((p) => ({
                id: String(p.days),
                label: p.label,
                detail: p.detail,
                disabled: busy,
              }))}
              value={String(settings.reviewDays)}
              onChange={(id) => void change({ reviewDays: Number(id) })}
            />
          </SettingsGroup>
          <SettingsGroup title="Agents that write directly">
            <p className="kb-settings__muted">{TRUST_DETAIL}</p>
            {agents.length === 0 ? (
              <p className="kb-settings__muted">No agents yet.</p>
            ) : (
              agents.map((agent) => (
                <Toggle
                  key={agent.id}
                  label={agent.displayName}
                  detail={agentDetail(agent, ws.displayName)}
                  checked={settings.trustedAgentIds.includes(agent.id)}
                  disabled={busy}
                  onChange={(on) =>
                    void change({
                      trustedAgentIds: withTrust(settings.trustedAgentIds, agent.id, on),
                    })
                  }
                />
              ))
            )}
          </SettingsGroup>
        </>
      )}
    </div>
  );
}
