// "Git moves tasks": how branches, commits and pull requests move a project's tasks.
import { useEffect, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { relativeTime } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import { Badge, Button, Modal, Select, useToast } from "../../ui";
import {
  NOT_IN_YOUR_ROOMS,
  addableEvents,
  automationOptions,
  removeRuleChange,
  shownEvents,
  usualChange,
  type GitEventInfo,
} from "./gitRules";
import { withoutGithubHost } from "./logic";
import type { GitConfig, ProjectDetail } from "./types";
import { isolated } from "../../lib/bidi";

export const GIT_NOTE =
  "Moving a task is instant and costs nothing. An automation is an agent's run: it acts for whoever made it, in its room, with that agent's approvals and budget, and it's told the task only when everyone in that room may read it. Git never blocks, unblocks or reopens a task, whatever the rules say.";

export interface GitRulesSheetProps {
  project: ProjectDetail;
  onClose: () => void;
  /** After each saved change: the Overview reloads. */
  onChanged: () => void;
}

export function GitRulesSheet({ project, onClose, onChanged }: GitRulesSheetProps) {
  const ws = useWorkspace();
  const toast = useToast();
  const [config, setConfig] = useState<GitConfig | null>(null);
  const [failure, setFailure] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    ws.api.projectGit<GitConfig>(project.id).then(
      (answer) => live && setConfig(answer),
      (error) => live && setFailure(errorText(error)),
    );
    return () => {
      live = false;
    };
  }, [ws.api, project.id]);

  const change = async (fields: Partial<GitConfig>, done?: string) => {
    try {
      setConfig(await ws.api.setProjectGit<GitConfig>(project.id, fields));
      onChanged();
      if (done) toast(done);
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    }
  };

  const key = project.key || "ATL";
  const body = failure ? (
    <p role="alert">{failure}</p>
  ) : !config ? (
    <p className="pm-project__muted">Loading its rules…</p>
  ) : (
    <SheetBody config={config} project={project} change={change} exampleKey={key} />
  );

  return (
    <Modal onClose={onClose} header="Git moves tasks" width={920}>
      {body}
    </Modal>
  );
}

type Change = (fields: Partial<GitConfig>, done?: string) => Promise<void>;

function SheetBody({
  config,
  project,
  change,
  exampleKey,
}: {
  config: GitConfig;
  project: ProjectDetail;
  change: Change;
  exampleKey: string;
}) {
  const ws = useWorkspace();
  const edit = config.canEdit;
  const rows = shownEvents(config);
  const addable = addableEvents(config);
  const me = ws.me?.id;
  const defaultBranch = project.repositories[0]?.defaultBranch || "main";

  return (
    <div className="pm-git">
      <div className="pm-git__main">
        <div className="pm-project__add">
          {edit ? (
            <label className="pm-git__switch">
              <input
                type="checkbox"
                role="switch"
                checked={config.enabled}
                onChange={(e) =>
                  void change(
                    { enabled: e.target.checked },
                    e.target.checked
                      ? isolated`${project.name} now moves its tasks from Git.`
                      : isolated`${project.name} still shows Git on its tasks, and no longer moves them.`,
                  )
                }
              />{" "}
              {config.enabled ? "On" : "Off"}
            </label>
          ) : (
            <span>{config.enabled ? "On" : "Off"}</span>
          )}
          {edit && (
            <Button
              size="sm"
              variant="secondary"
              onClick={() =>
                void change(
                  usualChange(project.statuses),
                  "Back to the usual rules. No automation is set off.",
                )
              }
            >
              Back to the usual rules
            </Button>
          )}
        </div>
        <table className="pm-git__rules">
          <thead>
            <tr>
              <th>When</th>
              <th>The task moves to</th>
              <th>Then run</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((row) => (
              <RuleRow
                key={row.event}
                row={row}
                config={config}
                project={project}
                change={change}
                defaultBranch={defaultBranch}
              />
            ))}
          </tbody>
        </table>
        {edit && addable.length > 0 && (
          <Select
            aria-label="Add a rule"
            placeholder="Add a rule"
            options={addable.map((e) => ({ value: e.event, label: e.label }))}
            value=""
            onChange={(e) =>
              e.target.value && void change({ rules: { ...config.rules, [e.target.value]: null } })
            }
          />
        )}
        <h4>Said in the text</h4>
        <p className="pm-project__hint">A commit or a pull request can say it outright.</p>
        <div className="pm-project__add">
          <button
            type="button"
            className="pm-git__chip"
            aria-pressed={config.brackets}
            disabled={!edit}
            onClick={() => void change({ brackets: !config.brackets })}
          >
            A status in brackets moves it: <code>{exampleKey}-1 [in review]</code>
          </button>
          <button
            type="button"
            className="pm-git__chip"
            aria-pressed={config.closingWords}
            disabled={!edit}
            onClick={() => void change({ closingWords: !config.closingWords })}
          >
            Fixes <code>{exampleKey}-1</code> completes it on merge
          </button>
        </div>
        {edit && config.automations.length === 0 && (
          <p className="pm-project__hint">
            To run something when Git speaks, make an automation in Automations, in any room you're
            in. It then shows under the "Then run" column, with those in the project's rooms first.
          </p>
        )}
        {!config.enabled && (
          <p className="pm-project__hint">
            It's off: branches and pull requests still show on their tasks, and nothing moves or
            runs.
          </p>
        )}
        <p className="pm-project__hint">{GIT_NOTE}</p>
      </div>
      <aside className="pm-git__side">
        <h4>Comes through</h4>
        {project.repositories.length === 0 ? (
          <p className="pm-project__muted">No repository yet. Add one in Overview.</p>
        ) : (
          <ul className="pm-project__rows">
            {project.repositories.map((r) => (
              <li key={r.id} className="pm-project__row">
                <span className="pm-project__row-main">
                  {withoutGithubHost(r.remoteKey)}
                  <span className="pm-project__muted">
                    {r.provider === "github"
                      ? "GitHub, the workspace's connection"
                      : "No connection for this host yet"}
                  </span>
                </span>
                <Badge tone={r.github?.installationId != null ? "ok" : "warning"}>
                  {r.github?.installationId != null ? "Connected" : "Not reached"}
                </Badge>
              </li>
            ))}
          </ul>
        )}
        <p className="pm-project__hint">
          Connections are set up by a workspace owner, in Settings › Workspace › Connections.
        </p>
        <h4>Whose work moves a task</h4>
        <ul className="pm-project__rows">
          {config.people.map((p) => (
            <li key={p.memberId} className="pm-project__row">
              <span className="pm-project__row-main">
                {p.memberId === me ? "You" : ws.displayName(p.memberId)}
                <span className="pm-project__muted">
                  {p.login ? `@${p.login}` : "No GitHub login yet"}
                </span>
              </span>
              <Badge tone={p.confirmed ? "ok" : "neutral"}>
                {p.confirmed ? "Confirmed" : p.login ? "Not confirmed" : "Unknown"}
              </Badge>
            </li>
          ))}
        </ul>
        <p className="pm-project__hint">
          Members, by the login a workspace owner has confirmed as theirs. Anyone else's work is
          linked to the task and moves nothing.
        </p>
        <h4>What Git did lately</h4>
        {config.log.length === 0 ? (
          <p className="pm-project__muted">
            Nothing yet. It fills in as branches and pull requests name this project's tasks.
          </p>
        ) : (
          <ul className="pm-project__rows">
            {config.log.map((entry) => (
              <li key={entry.id} className="pm-git__log">
                <code>{entry.said}</code> {entry.did}
                {entry.held && <Badge tone="warning">Held back</Badge>}
                <span className="pm-project__muted">
                  {entry.actorId && ws.member(entry.actorId)
                    ? ws.displayName(entry.actorId)
                    : entry.actorLogin
                      ? `@${entry.actorLogin}`
                      : "GitHub"}{" "}
                  · {relativeTime(entry.at)}
                </span>
              </li>
            ))}
          </ul>
        )}
      </aside>
    </div>
  );
}

function RuleRow({
  row,
  config,
  project,
  change,
  defaultBranch,
}: {
  row: GitEventInfo;
  config: GitConfig;
  project: ProjectDetail;
  change: Change;
  defaultBranch: string;
}) {
  const ws = useWorkspace();
  const edit = config.canEdit;
  const status = config.rules[row.event] ?? null;
  const automation = config.thenRun[row.event] ?? null;
  const chosen = automation ? config.automations.find((a) => a.id === automation) : undefined;
  const statuses = project.statuses.filter((s) => s.kind !== "blocked");
  const statusOptions = [
    { value: "", label: "Doesn't move" },
    ...statuses.map((s) => ({ value: s.id, label: s.name })),
  ];

  return (
    <tr>
      <th scope="row">
        {row.label}
        {row.event === "merged" && (
          <>
            {" into "}
            {edit ? (
              <Select
                aria-label="Merged into"
                options={[
                  { value: "default", label: `${defaultBranch}, the default branch` },
                  { value: "any", label: "any branch" },
                ]}
                value={config.mergeInto}
                onChange={(e) =>
                  void change({ mergeInto: e.target.value as GitConfig["mergeInto"] })
                }
              />
            ) : config.mergeInto === "any" ? (
              "any branch"
            ) : (
              `${defaultBranch}, the default branch`
            )}
          </>
        )}
        {edit && row.optional && (
          <Button
            size="sm"
            variant="ghost"
            onClick={() => void change(removeRuleChange(config, row.event))}
          >
            {`Remove the rule: ${row.label}`}
          </Button>
        )}
      </th>
      <td>
        {edit ? (
          <Select
            aria-label={`${row.label}: the task moves to`}
            options={statusOptions}
            value={status ?? ""}
            onChange={(e) =>
              void change({ rules: { ...config.rules, [row.event]: e.target.value || null } })
            }
          />
        ) : (
          (project.statuses.find((s) => s.id === status)?.name ?? "Doesn't move")
        )}
      </td>
      <td>
        {edit ? (
          <Select
            aria-label={`${row.label}: then run`}
            options={automationOptions(config.automations, automation, (id) => ws.displayName(id))}
            value={automation ?? ""}
            onChange={(e) =>
              void change({ thenRun: { ...config.thenRun, [row.event]: e.target.value || null } })
            }
          />
        ) : automation ? (
          (chosen?.name ?? NOT_IN_YOUR_ROOMS)
        ) : (
          "Nothing"
        )}
        {chosen?.wontRun ? (
          <p className="pm-git__warning">It won't start: {chosen.wontRun}.</p>
        ) : chosen?.paused ? (
          <p className="pm-git__warning">It's paused: nothing starts until it's resumed.</p>
        ) : null}
      </td>
    </tr>
  );
}
