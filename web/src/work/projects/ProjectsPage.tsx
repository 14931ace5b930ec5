// The Projects page: the viewer's projects and those listed to them, and one project in detail.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { Badge, Button, Icon, PaneHeader, useToast } from "../../ui";
import { ProjectViewContext } from "./context";
import {
  useFeatures,
  useLeaveProject,
  useProject,
  useProjectList,
  useProjectViewValue,
} from "./data";
import { FromGithubSection } from "./github";
import { NOT_A_MEMBER, roleText, stateText, visibilityText } from "./Head";
import { KnowledgeSection } from "./Knowledge";
import { isDetail } from "./logic";
import { NewProjectDialog } from "./NewProjectDialog";
import { PeopleSection } from "./People";
import { RepositoriesSection } from "./Repositories";
import { AgentsSection, RoomsSection } from "./RoomsAgents";
import { TasksSection } from "./Tasks";
import type { ProjectSummary } from "./types";
import "./projects.css";

export const PROJECTS_TITLE = "Projects: people, repositories, rooms and agents";

const EMPTY =
  "No projects yet. A project brings together its people, repositories, rooms and agents, and keeps its knowledge to its members.";

function Row({
  p,
  selected,
  onOpen,
}: {
  p: ProjectSummary;
  selected: boolean;
  onOpen: () => void;
}) {
  return (
    <li>
      <button
        type="button"
        className="pm-projects__item"
        aria-current={selected || undefined}
        onClick={onOpen}
      >
        <span className="pm-projects__name">
          {p.visibility === "private" && <Icon name="lock" size={12} />}
          {p.name}
          {p.state === "archived" && <Badge tone="neutral">Archived</Badge>}
        </span>
        {p.description && <span className="pm-project__muted">{p.description}</span>}
      </button>
    </li>
  );
}

export function ProjectsPage({ compact }: { compact?: boolean }) {
  const { projects, reload } = useProjectList();
  const [selected, setSelected] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const picked = useRef(false);

  const mine = useMemo(() => (projects ?? []).filter((p) => p.myRole), [projects]);
  const listed = useMemo(() => (projects ?? []).filter((p) => !p.myRole), [projects]);

  // The first project the viewer is in opens once, when nothing was chosen yet.
  useEffect(() => {
    if (picked.current || !projects) return;
    picked.current = true;
    if (!selected && mine[0]) setSelected(mine[0].id);
  }, [projects, mine, selected]);

  const subtitle = !projects
    ? "Loading…"
    : `${mine.length} you're in${listed.length > 0 ? ` · ${listed.length} more listed` : ""}`;
  const showList = !compact || !selected;
  const rows = (list: ProjectSummary[]) => (
    <ul>
      {list.map((p) => (
        <Row key={p.id} p={p} selected={p.id === selected} onOpen={() => setSelected(p.id)} />
      ))}
    </ul>
  );

  return (
    <div className="pm-projects" data-compact={compact || undefined}>
      <PaneHeader
        glyph={<Icon name="kanban" size={18} />}
        title="Projects"
        subtitle={subtitle}
        actions={
          <Button size="sm" icon="plus" onClick={() => setCreating(true)}>
            New project
          </Button>
        }
      />
      <div className="pm-projects__body">
        {showList && (
          <nav className="pm-projects__list" aria-label="Projects">
            {!projects ? (
              <p className="pm-project__muted">Loading projects…</p>
            ) : projects.length === 0 ? (
              <p className="pm-project__muted">{EMPTY}</p>
            ) : (
              <>
                {rows(mine)}
                {listed.length > 0 && (
                  <>
                    <h3 className="pm-project__heading">Listed in the workspace</h3>
                    {rows(listed)}
                  </>
                )}
              </>
            )}
          </nav>
        )}
        {(!compact || selected) && (
          <div className="pm-projects__detail">
            {selected ? (
              <ProjectPane
                key={selected}
                projectId={selected}
                back={compact ? () => setSelected(null) : undefined}
                onGone={() => {
                  setSelected(null);
                  void reload();
                }}
              />
            ) : (
              <p className="pm-project__muted">Pick a project.</p>
            )}
          </div>
        )}
      </div>
      {creating && (
        <NewProjectDialog
          onClose={() => setCreating(false)}
          onCreated={(project) => {
            setCreating(false);
            setSelected(project.id);
            void reload();
          }}
        />
      )}
    </div>
  );
}

const NO_APP = { record: null, failed: false, reload: async () => {} };

function ProjectPane({
  projectId,
  back,
  onGone,
}: {
  projectId: string;
  back?: () => void;
  onGone: () => void;
}) {
  const toast = useToast();
  const has = useFeatures();
  const failed = useCallback(
    (error: unknown) => {
      toast(errorText(error), { tone: "danger" });
      onGone();
    },
    [toast, onGone],
  );
  const { project, reload, setProject } = useProject(projectId, failed);
  const detail = isDetail(project) ? project : null;
  const view = useProjectViewValue(detail, setProject, reload, false, NO_APP);

  const leave = useLeaveProject(projectId, onGone);

  if (!project) return <p className="pm-project__muted">Loading…</p>;
  const role = roleText(project);
  return (
    <article className="pm-project" aria-label={project.name}>
      {back && (
        <Button size="sm" variant="ghost" icon="arrow-left" onClick={back}>
          All projects
        </Button>
      )}
      <header className="pm-project__head">
        <h2>{project.name}</h2>
        <p>{project.description || "No description."}</p>
        <p className="pm-project__muted">
          {[visibilityText(project), stateText(project), role ? `You're ${role}` : null]
            .filter(Boolean)
            .join(" · ")}
        </p>
      </header>
      {!view ? (
        <p>{NOT_A_MEMBER}</p>
      ) : (
        <ProjectViewContext.Provider value={view}>
          <PeopleSection />
          {has("project-tasks") && <TasksSection />}
          <RepositoriesSection />
          <FromGithubSection />
          <RoomsSection />
          <AgentsSection />
          <KnowledgeSection />
          <Button variant="danger" size="sm" icon="log-out" onClick={() => void leave()}>
            Leave project
          </Button>
        </ProjectViewContext.Provider>
      )}
    </article>
  );
}
