// A repository's GitHub App set-up and what GitHub sent lately.
import { useEffect, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { relativeTime } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import { openLink } from "../../desktop";
import {
  useGithubClient,
  type GithubDelivery,
  type RepositoryGithubRule,
} from "../../integrations/github/client";
import { Badge, Button, Field, Select, TextInput, useToast } from "../../ui";
import { useProjectView } from "./context";
import { Section } from "./Section";
import type { ProjectRepository } from "./types";

const DEFAULT_LABEL = "pellmora";
const DEFAULT_COMMAND = "/pellmora";

/** The rules a repository's set-up saves: the issues rule, then the comment rule. */
export function setupRules(form: {
  issues: boolean;
  label: string;
  comments: boolean;
  command: string;
}): RepositoryGithubRule[] {
  const rules: RepositoryGithubRule[] = [];
  if (form.issues) {
    const label = form.label.trim();
    rules.push({ event: "issues", actions: ["opened", "labeled"], ...(label ? { label } : {}) });
  }
  if (form.comments) rules.push({ event: "issue_comment", command: form.command.trim() });
  return rules;
}

export function RepositorySetup({ repository }: { repository: ProjectRepository }) {
  const { project, run } = useProjectView();
  const ws = useWorkspace();
  const github = useGithubClient();
  const toast = useToast();
  const saved = repository.github;
  const issueRule = saved?.rules.find((r) => r.event === "issues");
  const commentRule = saved?.rules.find((r) => r.event === "issue_comment");
  const [installation, setInstallation] = useState(
    saved?.installationId != null ? String(saved.installationId) : "",
  );
  const [agentId, setAgentId] = useState(saved?.agentId ?? "");
  const [issues, setIssues] = useState(!!issueRule);
  const [label, setLabel] = useState(issueRule?.label ?? DEFAULT_LABEL);
  const [comments, setComments] = useState(!!commentRule);
  const [command, setCommand] = useState(commentRule?.command ?? DEFAULT_COMMAND);
  const [saving, setSaving] = useState(false);

  const save = async () => {
    setSaving(true);
    await run(
      () =>
        github.setRepository(project.id, repository.id, {
          installationId: installation ? Number(installation) : null,
          agentId: agentId || null,
          rules: setupRules({ issues, label, comments, command }),
        }),
      "Saved",
    );
    setSaving(false);
  };

  const check = async () => {
    try {
      const answer = await github.checkRepository(project.id, repository.id);
      toast(
        `Reaches ${answer.repository}${answer.actingAs ? `, acting as ${answer.actingAs}` : ""}`,
      );
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    }
  };

  const agents = [
    {
      value: "",
      label: project.agentIds.length ? "None" : "Add an agent to the project first",
    },
    ...project.agentIds.map((id) => ({ value: id, label: ws.displayName(id) })),
  ];

  return (
    <div
      className="pm-project__setup"
      aria-label={`GitHub App for ${repository.remoteKey}`}
      role="group"
    >
      <Field
        label="App installation ID"
        hint="From the app's installation on GitHub: Settings › Applications › Configure, the number in the address."
      >
        <TextInput
          inputMode="numeric"
          placeholder="12345678"
          value={installation}
          onChange={(e) => setInstallation(e.target.value.replace(/\D/g, ""))}
        />
      </Field>
      <Field label="Agent that takes its work">
        <Select options={agents} value={agentId} onChange={(e) => setAgentId(e.target.value)} />
      </Field>
      <div className="pm-project__add">
        <label>
          <input type="checkbox" checked={issues} onChange={(e) => setIssues(e.target.checked)} />{" "}
          Issues opened or labelled
        </label>
        <TextInput
          aria-label="Label"
          placeholder="label"
          value={label}
          disabled={!issues}
          onChange={(e) => setLabel(e.target.value)}
        />
      </div>
      <div className="pm-project__add">
        <label>
          <input
            type="checkbox"
            checked={comments}
            onChange={(e) => setComments(e.target.checked)}
          />{" "}
          Comments starting with
        </label>
        <TextInput
          aria-label="Command"
          value={command}
          disabled={!comments}
          onChange={(e) => setCommand(e.target.value)}
        />
      </div>
      <p className="pm-project__hint">
        Only from GitHub logins a workspace owner confirmed as people in this project. Bots never
        set work off.
      </p>
      <div className="pm-project__add">
        <Button size="sm" disabled={saving} onClick={() => void save()}>
          Save
        </Button>
        {saved?.installationId != null && (
          <Button size="sm" variant="secondary" onClick={() => void check()}>
            Check access
          </Button>
        )}
      </div>
    </div>
  );
}

const DECISION_TONES = {
  accepted: "ok",
  refused: "danger",
  ignored: "neutral",
  synced: "neutral",
} as const;

/** The deliveries GitHub sent this project lately; shown only when some repository is set up. */
export function FromGithubSection() {
  const { project, has } = useProjectView();
  const ws = useWorkspace();
  const github = useGithubClient();
  const [deliveries, setDeliveries] = useState<GithubDelivery[] | null>(null);
  const shown = has("github") && project.repositories.some((r) => r.github?.installationId != null);
  useEffect(() => {
    if (!shown) return;
    let live = true;
    github.deliveries(project.id).then(
      (list) => live && setDeliveries(list.slice(0, 12)),
      () => live && setDeliveries(null),
    );
    return () => {
      live = false;
    };
  }, [github, project, shown]);
  if (!shown || !deliveries) return null;

  return (
    <Section title="From GitHub" count={deliveries.length}>
      <ul className="pm-project__rows">
        {deliveries.map((d) => {
          const subject = d.subject;
          const text =
            subject?.number != null
              ? `#${subject.number} ${subject.title ?? ""}`.trim()
              : subject?.title || d.event;
          const member =
            d.actorMemberId && ws.member(d.actorMemberId) ? ws.displayName(d.actorMemberId) : null;
          return (
            <li key={d.deliveryId} className="pm-project__row">
              <Badge tone={DECISION_TONES[d.decision] ?? "neutral"}>{d.decision}</Badge>
              <span className="pm-project__row-main">
                {subject?.url ? (
                  <button
                    type="button"
                    className="pm-project__link"
                    onClick={() => openLink(subject.url!)}
                  >
                    {text}
                  </button>
                ) : (
                  text
                )}
                <span className="pm-project__muted">
                  {` · ${d.event} by ${d.actorLogin ? `@${d.actorLogin}` : "someone"}`}
                  {member ? ` (${member})` : ""}
                  {d.reason ? ` · ${d.reason}` : ""}
                </span>
              </span>
              <time className="pm-project__muted" dateTime={d.receivedAt}>
                {relativeTime(d.receivedAt)}
              </time>
            </li>
          );
        })}
      </ul>
    </Section>
  );
}
