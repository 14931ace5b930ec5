// An agent's "What it can do" section: its template, file access, command groups, the web,
// what happens when it needs permission, its always-allowed rules and session access. Managers
// edit it through the agent's draft; everyone else reads it.
import type { ReactNode } from "react";
import type { CapabilityCatalogue } from "../../lib/api/client";
import { firstName, useWorkspace } from "../../lib/live";
import { Banner, Choices, Toggle, Isolate } from "../../ui";
import { agentRecord, type AccessLevel, type AgentRuntime } from "../admin/types";
import { DraftSaveBar, useAgentDraft, type DraftValues } from "../draft";
import type { AgentSectionViewProps } from "../settings";
import { useCapabilities } from "./catalogue";
import {
  ACCESS_DETAILS,
  ACCESS_LABELS,
  FULL_ACCESS_WARNING,
  abilitiesSentence,
  applyTemplate,
  askDetail,
  changeAbilities,
  groupLabel,
  type TemplateFields,
} from "./logic";
import { PermissionRules } from "./PermissionRules";
import { CheckRow, Legend, Part } from "./parts";
import { TemplateChoices } from "./TemplateChoices";
import "../admin/admin.css";
import "./abilities.css";

const LEVELS: readonly AccessLevel[] = ["read_only", "edit", "full"];

export function AbilitiesSection({ agentId }: AgentSectionViewProps) {
  const ws = useWorkspace();
  const draft = useAgentDraft();
  const catalogue = useCapabilities();
  const agent = ws.member(agentId);
  if (!agent) return null;
  const record = agentRecord(agent);
  const manages = ws.canManageAgent(agentId);
  const values = manages ? draft.values : draft.saved;
  const name = agent.displayName;
  const head = (sub?: string) => (
    <header className="pm-admin-head">
      <h3 className="pm-admin-title">What it can do</h3>
      {sub && <p className="pm-abilities__lead">{sub}</p>}
    </header>
  );
  if (!catalogue) {
    return (
      <div className="pm-abilities">
        {head()}
        <p className="pm-abilities__loading">Loading…</p>
      </div>
    );
  }
  const isOwner = !!ws.me && record.ownerMemberId === ws.me.id;
  const ownerName = firstName(ws.member(record.ownerMemberId)?.displayName);
  const sentence = abilitiesSentence(name, values, catalogue);
  if (!manages) {
    return (
      <div className="pm-abilities">
        {head(sentence)}
        <ReadOnly values={values} catalogue={catalogue} agentName={name} ownerName={ownerName} />
      </div>
    );
  }
  const gateway = draft.saved.gatewayId ? ws.state.gateways.get(draft.saved.gatewayId) : undefined;
  const computer = gateway?.name ?? "its computer";
  const shared = !!record.shareMode && record.shareMode !== "private";
  const setTemplateFields = (next: TemplateFields) =>
    draft.set({
      template: next.template,
      accessLevel: next.accessLevel,
      commandGroups: next.commandGroups,
      web: next.web,
    });
  const change = (fields: Partial<Omit<TemplateFields, "template">>) =>
    setTemplateFields(changeAbilities(values, fields, catalogue.templates));
  const showRules = !(draft.saved.runtime === "codex" && draft.saved.permissionMode === "deny");

  return (
    <div className="pm-abilities">
      {head(sentence)}
      {shared && values.accessLevel !== "read_only" && (
        <Banner tone="warning">
          People who can use <Isolate>{name}</Isolate> get this too: its commands run as{" "}
          {isOwner ? "you" : ownerName}, on {computer}.
        </Banner>
      )}
      <TemplateChoices
        legend="Starts from"
        templates={catalogue.templates}
        value={values.template}
        onChange={(id) => setTemplateFields(applyTemplate(id, values, catalogue.templates))}
      />
      <Choices
        legend={<Legend title="Files" />}
        value={values.accessLevel}
        onChange={(id) => change({ accessLevel: id as AccessLevel })}
        options={LEVELS.map((level) => ({
          id: level,
          label: ACCESS_LABELS[level],
          tag: level === "read_only" ? "default" : undefined,
          detail: ACCESS_DETAILS[values.runtime][level],
          risky: level === "full",
          warning: level === "full" ? FULL_ACCESS_WARNING : undefined,
        }))}
      />
      {values.accessLevel !== "full" && (
        <CommandGroups
          values={values}
          catalogue={catalogue}
          onChange={(commandGroups) => change({ commandGroups })}
        />
      )}
      <Part title="The web">
        <Toggle
          label="Search the web and read pages"
          detail={
            values.web ? "On: it can look things up." : "Off: no web search and no fetching pages."
          }
          checked={values.web}
          onChange={(web) => change({ web })}
        />
      </Part>
      <Choices
        legend={
          <Legend
            title="When it needs permission"
            sub="For something its access doesn't allow on its own, like a command it hasn't run before."
          />
        }
        value={values.permissionMode}
        onChange={(id) => draft.set({ permissionMode: id === "ask" ? "ask" : "deny" })}
        options={[
          { id: "deny", label: "Deny it", detail: "It's told no and carries on without it." },
          {
            id: "ask",
            label: "Ask me in Pellmora",
            detail: askDetail(values.runtime, values.accessLevel),
          },
        ]}
      />
      {showRules && (
        <Part
          title="Always allowed"
          sub={
            draft.saved.runtime === "codex"
              ? "What Codex asks for that matches one of these is allowed without asking you: typed in here, or saved from its requests."
              : "Beyond its access, without asking: from its command groups, typed in here, or saved from its requests."
          }
        >
          <PermissionRules
            agentId={agentId}
            agentName={name}
            savedTemplate={draft.saved.template}
            savedGroups={draft.saved.commandGroups}
            groups={catalogue.groups}
          />
        </Part>
      )}
      {isOwner && (
        <Part title="Your coding sessions">
          <Toggle
            label="Let it check on my sessions"
            detail={`It can list the Claude Code and Codex sessions on ${computer}, read what they're doing, and message them when you ask it to. Only for your own requests.`}
            checked={values.sessionAccess}
            onChange={(sessionAccess) => draft.set({ sessionAccess })}
          />
        </Part>
      )}
      <DraftSaveBar section="abilities" />
    </div>
  );
}

function groupsSub(runtime: AgentRuntime, access: AccessLevel): string | undefined {
  if (runtime === "claude-code") {
    return "Each group is a set of Claude Code rules, like Bash(git log:*).";
  }
  if (runtime !== "codex") return undefined;
  return access === "read_only"
    ? "Codex runs commands in its sandbox. Read only can't change files or reach the network, so groups that do need Can edit files."
    : "Codex runs commands in its sandbox, in its folder. The network is on only when a group needs it.";
}

function CommandGroups({
  values,
  catalogue,
  onChange,
}: {
  values: DraftValues;
  catalogue: CapabilityCatalogue;
  onChange: (groups: string[]) => void;
}) {
  const chosen = values.commandGroups;
  const codex = values.runtime === "codex";
  const toggle = (id: string, on: boolean) =>
    onChange(on ? [...chosen.filter((g) => g !== id), id] : chosen.filter((g) => g !== id));
  return (
    <fieldset className="pm-abilities__part pm-abilities__groups">
      <legend className="pm-abilities__head">
        <Legend
          title="Commands it may run without asking"
          sub={groupsSub(values.runtime, values.accessLevel)}
        />
      </legend>
      <ul className="pm-abilities__checks">
        {catalogue.groups.map((group) => (
          <li key={group.id}>
            <CheckRow
              label={group.label}
              tags={
                codex
                  ? [group.writes && "changes files", group.network && "network"].filter(
                      (t): t is string => !!t,
                    )
                  : undefined
              }
              detail={group.description}
              checked={chosen.includes(group.id)}
              onChange={(on) => toggle(group.id, on)}
            />
          </li>
        ))}
      </ul>
    </fieldset>
  );
}

function ReadOnly({
  values,
  catalogue,
  agentName,
  ownerName,
}: {
  values: DraftValues;
  catalogue: CapabilityCatalogue;
  agentName: string;
  ownerName: string;
}) {
  const full = values.accessLevel === "full";
  const template = catalogue.templates.find((t) => t.id === values.template);
  const rows: [string, ReactNode][] = [
    ["Starts from", template && template.id !== "custom" ? template.label : "Custom"],
    ["Files", ACCESS_LABELS[values.accessLevel]],
    ["The web", values.web ? "On" : "Off"],
    [
      "When it needs permission",
      values.permissionMode === "ask" && !full ? `Asks ${ownerName}` : "Denied",
    ],
  ];
  if (!full) {
    rows.push([
      "Commands it runs without asking",
      values.commandGroups.length ? (
        <ul className="pm-abilities__plain">
          {values.commandGroups.map((id) => (
            <li key={id}>{groupLabel(id, catalogue.groups)}</li>
          ))}
        </ul>
      ) : (
        "None"
      ),
    ]);
  }
  return (
    <>
      <p className="pm-admin-note">
        Only <Isolate>{ownerName}</Isolate> and the people they let manage{" "}
        <Isolate>{agentName}</Isolate> can change this.
      </p>
      <dl className="pm-abilities__facts">
        {rows.map(([label, value]) => (
          <div key={label} className="pm-abilities__fact">
            <dt>{label}</dt>
            <dd>{value}</dd>
          </div>
        ))}
      </dl>
    </>
  );
}
