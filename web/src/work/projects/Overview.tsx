// A project's Overview tab in the Work view: the Projects page's sections, denser, with the
// task key, the Git summary, the statuses and the footer.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { useWorkspace } from "../../lib/live";
import { Button, Icon, TextInput, useToast, Isolate } from "../../ui";
import { useProjectView, ProjectViewContext } from "./context";
import {
  useAppRepositories,
  useFeatures,
  useLeaveProject,
  useProject,
  useProjectViewValue,
} from "./data";
import { FromGithubSection } from "./github";
import { GitRulesSheet } from "./GitRulesSheet";
import { rulesSummary } from "./gitRules";
import { NOT_A_MEMBER, roleText, stateText, visibilityText } from "./Head";
import { KnowledgeSection } from "./Knowledge";
import {
  KEY_RULE_TEXT,
  STATUS_KINDS,
  comesThrough,
  isDetail,
  isValidKey,
  KIND_ICONS,
  kindLabel,
  normaliseKey,
} from "./logic";
import { PeopleSection } from "./People";
import { RepositoriesSection } from "./Repositories";
import { AgentsSection, RoomsSection } from "./RoomsAgents";
import { Section } from "./Section";
import type { GitConfig, ProjectStatus } from "./types";
import "./projects.css";

export interface ProjectOverviewProps {
  projectId: string;
  /** The viewer left: the Work view goes back to its list or to the viewer's tasks. */
  onLeft: () => void;
  /** The project couldn't be loaded. */
  onFailed?: (error: unknown) => void;
}

export function ProjectOverview({ projectId, onLeft, onFailed }: ProjectOverviewProps) {
  const ws = useWorkspace();
  const has = useFeatures();
  const toast = useToast();
  const failed = useCallback(
    (error: unknown) => {
      if (onFailed) onFailed(error);
      else toast(errorText(error), { tone: "danger" });
    },
    [onFailed, toast],
  );
  const { project, reload, setProject } = useProject(projectId, failed);
  const detail = isDetail(project) ? project : null;
  const maintainer = detail?.myRole === "maintainer";
  const app = useAppRepositories(maintainer && has("github") && has("github-repositories"));
  const view = useProjectViewValue(detail, setProject, reload, true, app);

  if (!project) return <p className="pm-project__muted">Loading…</p>;
  if (!view) return <p className="pm-project">{NOT_A_MEMBER}</p>;
  const maintainerId = view.project.members.find((m) => m.role === "maintainer")?.memberId;
  const maintainerName =
    maintainerId && ws.member(maintainerId) ? ws.displayName(maintainerId) : "A maintainer";

  return (
    <ProjectViewContext.Provider value={view}>
      <article
        className="pm-project pm-project--dense"
        aria-label={`${view.project.name} overview`}
      >
        {!view.maintainer && (
          <p className="pm-project__hint">
            <Isolate>{maintainerName}</Isolate> maintains this project. Maintainers add people,
            agents, rooms and repositories. Any member can start a knowledge page.
          </p>
        )}
        <PeopleSection />
        <RepositoriesSection />
        <FromGithubSection />
        {view.project.key && <GitSection />}
        <StatusesSection />
        <RoomsSection />
        <AgentsSection />
        <KnowledgeSection />
        <Footer onLeft={onLeft} />
      </article>
    </ProjectViewContext.Provider>
  );
}

function KeyLine() {
  const { project, run, maintainer } = useProjectView();
  const { api } = useWorkspace();
  const toast = useToast();
  const [editing, setEditing] = useState(false);
  const [value, setValue] = useState("");
  const key = project.key ?? "";
  // Enter commits and then blurs: the blur must not commit a second time.
  const settled = useRef(false);

  const commit = () => {
    if (settled.current) return;
    settled.current = true;
    setEditing(false);
    if (!value || value === key) return;
    if (!isValidKey(value)) {
      toast(KEY_RULE_TEXT, { tone: "danger" });
      return;
    }
    void run(
      () => api.updateProject(project.id, { key: value }),
      `Its tasks are now ${value}-1, ${value}-2 and so on. Their old names still find them.`,
    );
  };

  return (
    <p className="pm-project__add">
      <span>Its tasks are named</span>
      {editing ? (
        <TextInput
          mono
          autoFocus
          aria-label="Task key"
          maxLength={5}
          value={value}
          onFocus={(e) => e.target.select()}
          onChange={(e) => setValue(normaliseKey(e.target.value))}
          onBlur={commit}
          onKeyDown={(e) => {
            if (e.key === "Enter") commit();
            else if (e.key === "Escape") {
              e.stopPropagation();
              settled.current = true;
              setEditing(false);
            }
          }}
        />
      ) : (
        <code>{`${key}-1, ${key}-2…`}</code>
      )}
      {maintainer && !editing && (
        <Button
          size="sm"
          variant="link"
          onClick={() => {
            settled.current = false;
            setValue(key);
            setEditing(true);
          }}
        >
          Change
        </Button>
      )}
    </p>
  );
}

function GitSection() {
  const { project, maintainer, has, app } = useProjectView();
  const { api } = useWorkspace();
  const rules = has("git-rules");
  const [config, setConfig] = useState<GitConfig | null>(null);
  const [sheet, setSheet] = useState(false);
  const [version, setVersion] = useState(0);

  useEffect(() => {
    if (!rules) return;
    let live = true;
    api.projectGit<GitConfig>(project.id).then(
      (answer) => live && setConfig(answer),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [api, project, rules, version]);

  const through = comesThrough(project.repositories, app.record);
  const key = project.key ?? "";
  return (
    <Section
      title={rules ? "Git moves tasks" : "Git"}
      count={config ? (config.enabled ? "On" : "Off") : undefined}
    >
      <KeyLine />
      <p className="pm-project__row">
        <span className="pm-project__muted">Comes through</span>
        <span>
          {through.text}
          {through.connected && " · Connected"}
        </span>
      </p>
      {config && (
        <p className="pm-project__row">
          <span className="pm-project__muted">Rules</span>
          <span>{rulesSummary(config)}</span>
        </p>
      )}
      {rules && (
        <Button size="sm" variant="secondary" onClick={() => setSheet(true)}>
          {maintainer ? "Configure" : "See the rules"}
        </Button>
      )}
      <p className="pm-project__hint">
        Name a task in a branch, a commit or a pull request, like <code>{key}-1</code>, and it shows
        on that task.
        {config &&
          ` ${config.enabled ? "The task then moves as its rules say. " : "Turned on, it also moves the task. "}Only work by this project's members moves one, and Git never blocks, unblocks or reopens a task.`}
      </p>
      {sheet && (
        <GitRulesSheet
          project={project}
          onClose={() => setSheet(false)}
          onChanged={() => setVersion((v) => v + 1)}
        />
      )}
    </Section>
  );
}

/** A project without statuses shows the five kinds as its built-in columns. */
function statusesOf(statuses: readonly ProjectStatus[]): ProjectStatus[] {
  if (statuses.length > 0) return [...statuses];
  return STATUS_KINDS.map((k, position) => ({
    id: k.kind,
    name: k.label,
    kind: k.kind,
    builtIn: true,
    position,
  }));
}

function StatusesSection() {
  const { project, maintainer } = useProjectView();
  const statuses = statusesOf(project.statuses);
  return (
    <Section
      title="Statuses"
      count={statuses.length}
      hint={`${maintainer ? "Add, rename, reorder and delete them on the board." : "Maintainers change these on the board."} Each one counts as one of the five built-in kinds, so agents, Needs you and the Team view know where a task stands.`}
    >
      <ul className="pm-project__rows">
        {statuses.map((s) => (
          <li key={s.id} className="pm-project__row">
            <Icon name={KIND_ICONS[s.kind] ?? "circle"} size={14} />
            <span className="pm-project__row-main">{s.name}</span>
            <span className="pm-project__muted">
              {s.builtIn ? "Built in" : `Counts as ${kindLabel(s.kind).toLowerCase()}`}
            </span>
          </li>
        ))}
      </ul>
    </Section>
  );
}

function Footer({ onLeft }: { onLeft: () => void }) {
  const { project, run, maintainer } = useProjectView();
  const ws = useWorkspace();
  const role = roleText(project);
  const leave = useLeaveProject(project.id, onLeft);
  const listed = project.visibility === "listed";
  const archived = project.state === "archived";
  const update = (change: { visibility?: string; state?: string }) =>
    run(() => ws.api.updateProject(project.id, change));
  return (
    <footer className="pm-project__add pm-project__footer">
      <span className="pm-project__muted">
        {[visibilityText(project), stateText(project)].join(" · ")}
        {role && ` · You're ${role}`}
      </span>
      {maintainer && (
        <>
          <Button
            size="sm"
            variant="ghost"
            onClick={() => void update({ visibility: listed ? "private" : "listed" })}
          >
            {listed ? "Make members only" : "List in the workspace"}
          </Button>
          <Button
            size="sm"
            variant="ghost"
            onClick={() => void update({ state: archived ? "active" : "archived" })}
          >
            {archived ? "Restore" : "Archive"}
          </Button>
        </>
      )}
      <Button size="sm" variant="danger" icon="log-out" onClick={() => void leave()}>
        Leave project
      </Button>
    </footer>
  );
}
