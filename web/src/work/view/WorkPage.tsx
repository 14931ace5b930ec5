// The Work view: the viewer's tasks ("For you"), the team's and each project's, as a list, a
// board or a calendar, with the projects table and the jump menu around them.
import {
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ComponentType,
  type ReactNode,
} from "react";
import { useLive, useWorkspace } from "../../lib/live";
import { HandedToYou } from "../../agents/ownership";
import { Button, Icon, PaneHeader, Tabs } from "../../ui";
import { useProject, useProjectList } from "../projects/data";
import { NewProjectDialog, ProjectOverview } from "../projects/lazy";
import { isDetail } from "../projects/logic";
import type { ProjectAnswer, ProjectSummary } from "../projects/types";
import { NotifyBell } from "../todos/parts/Bell";
import { useTodos } from "../todos/store";
import type { ProjectChoice } from "./Adder";
import { looseApprovals } from "./approvals";
import { ForYouBar, SearchField, TeamBar } from "./bars";
import { NOBODY, newTaskAdderId, projectProgress, type Who } from "./frame";
import { useOpenTaskId, openTask } from "./openTask";
import { ProjectHeadView, ScopeTab } from "./ProjectHead";
import { ProjectsTable } from "./ProjectsTable";
import { JumpMenu } from "./JumpMenu";
import { splitProjects, withProject } from "./projectsTable";
import {
  columnList,
  countsLine,
  forYouList,
  headerCounts,
  type ForYouFilters,
  type WorkList,
} from "./sections";
import { columnsOf } from "./stages";
import {
  readWorkState,
  scopeProject,
  scopeWithin,
  writeWorkState,
  type Scope,
  type ViewKind,
  type WorkState,
} from "./state";
import type { TeamViewProps } from "./teamView";
import { useMinuteClock } from "./useMinuteClock";
import { useWorkActions } from "./useWorkActions";
import { useWorkItems } from "./useWorkItems";
import { WorkListView } from "./WorkListView";
import "./work.css";

export interface WorkPageProps {
  board: ComponentType<TeamViewProps>;
  calendar: ComponentType<TeamViewProps>;
  compact?: boolean;
  /** The clock; tests pass a fixed one. */
  now?: () => Date;
}

const VIEWS: readonly { id: ViewKind; label: string }[] = [
  { id: "list", label: "List" },
  { id: "board", label: "Board" },
  { id: "calendar", label: "Calendar" },
];

type Tab = "you" | "team" | "projects" | "project";

export function WorkPage({ board: Board, calendar: Calendar, compact, now: nowFn }: WorkPageProps) {
  const ws = useWorkspace();
  const todos = useTodos();
  const now = useMinuteClock(nowFn);
  const workspaceId = ws.state.workspace?.id ?? "";
  const meId = ws.me?.id ?? "";

  // Stored per workspace: scope, Done fold and views. Read again when the workspace becomes
  // known or changes, and never written under an unknown one.
  const [stored, setStored] = useState(() => ({
    id: workspaceId,
    state: readWorkState(workspaceId),
  }));
  if (stored.id !== workspaceId) setStored({ id: workspaceId, state: readWorkState(workspaceId) });
  const state = stored.state;
  const change = useCallback(
    (next: Partial<WorkState>) =>
      setStored((s) => {
        const merged = { ...s.state, ...next };
        if (s.id) writeWorkState(s.id, merged);
        return { id: s.id, state: merged };
      }),
    [],
  );

  const { projects, reload: reloadProjects, setProjects } = useProjectList();
  const { mine } = useMemo(() => splitProjects(projects), [projects]);
  const mineIds = useMemo(() => (projects ? mine.map((p) => p.id) : null), [projects, mine]);
  const scope = scopeWithin(state.scope, mineIds);
  useEffect(() => {
    if (scope !== state.scope) change({ scope });
  }, [scope, state.scope, change]);

  const [table, setTable] = useState(false);
  const [peek, setPeek] = useState<ProjectSummary | null>(null);
  const [projectTab, setProjectTab] = useState<"tasks" | "overview">("tasks");
  const [search, setSearch] = useState("");
  const [adderId, setAdderId] = useState<string | null>(null);
  const [filters, setFilters] = useState<ForYouFilters>({});
  const [teamProject, setTeamProject] = useState<string>("");
  const [who, setWho] = useState<Who>(NOBODY);
  const [needsMe, setNeedsMe] = useState(false);
  const [addTo, setAddTo] = useState<string>("");
  const [making, setMaking] = useState(false);

  const goTo = (next: Scope) => {
    setTable(false);
    setPeek(null);
    setProjectTab("tasks");
    setSearch("");
    setAdderId(null);
    if (next !== state.scope) change({ scope: next });
  };

  const q = search.trim();
  const projectId = scopeProject(scope);
  const inTeam = scope === "team";
  const view: ViewKind = scope === "you" ? "list" : inTeam ? state.views.team : state.views.project;

  // "For you" without a search feeds both the header counts and its list.
  const forYou = useWorkItems({ scope: "you", q: "" });
  const own = scope === "you" && q === "";
  const scoped = useWorkItems({
    scope,
    q,
    personId: inTeam ? who.personId : null,
    agentId: inTeam ? who.agentId : null,
    attention: inTeam && needsMe,
    disabled: own,
  });
  const shown = own ? forYou : scoped;

  // The project whose statuses make the columns: the scope's, or the Team filter's.
  const columnsProject = projectId ?? (inTeam && teamProject ? teamProject : null);
  const { project: answer, reload: reloadProject } = useProject(columnsProject);
  const detail = isDetail(answer) ? answer : null;
  const columns = useMemo(() => columnsOf(detail?.statuses), [detail]);

  const items = useMemo(() => {
    if (!shown.items) return null;
    if (!inTeam || !teamProject) return shown.items;
    return shown.items.filter((i) => i.task.projectId === teamProject);
  }, [shown.items, inTeam, teamProject]);

  const list: WorkList | null = useMemo(() => {
    if (!items) return null;
    if (scope === "you") return forYouList(items, { meId, now, filters, searching: q !== "" });
    return columnList(items, columns, { searching: q !== "" });
  }, [items, scope, meId, now, filters, q, columns]);

  const approvals = useLive((s) => s.approvals);
  const counts = headerCounts(
    forYou.items,
    todos.needsYouCount,
    approvals.map((a) => a.run.id),
  );
  const loose = useMemo(
    () => (own ? looseApprovals(forYou.items, approvals) : []),
    [own, forYou.items, approvals],
  );

  // Where a new task goes: the scope's project, the Team filter's, or the adder's choice.
  const active = useMemo(() => mine.filter((p) => p.state !== "archived"), [mine]);
  const choice = active.find((p) => p.id === addTo) ?? active[0] ?? null;
  const target = projectId ?? (inTeam ? teamProject || choice?.id || null : null);
  const canTakeTask = !inTeam || !!target;
  const offerChoice = inTeam && !teamProject && choice !== null;
  // Held steady so the board's memoised columns don't redraw for it.
  const projectChoice = useMemo<ProjectChoice | null>(
    () =>
      offerChoice
        ? {
            options: active.map((p) => ({ value: p.id, label: p.name })),
            value: choice.id,
            onChange: setAddTo,
          }
        : null,
    [offerChoice, active, choice],
  );

  const reloadAll = shown.reload;
  const { add, move } = useWorkActions({
    projectId: target,
    reload: reloadAll,
    reloadProjects: () => void reloadProjects(),
  });

  const scopeSummary = projectId ? (mine.find((p) => p.id === projectId) ?? null) : null;
  const openTaskId = useOpenTaskId();
  const canAdd = q === "" && canTakeTask;

  const newTask = () => {
    setTable(false);
    setPeek(null);
    setProjectTab("tasks");
    setAdderId(newTaskAdderId(scope, view, columns, now));
  };

  const created = (made: ProjectAnswer) => {
    setMaking(false);
    setProjects((list) => withProject(list, made));
    goTo(`project:${made.id}`);
  };

  const chooseProject = (p: ProjectSummary) => {
    if (p.myRole) goTo(`project:${p.id}`);
    else {
      goTo(state.scope);
      setTable(true);
      setPeek(p);
    }
  };

  const tab: Tab = table ? "projects" : scope === "you" ? "you" : inTeam ? "team" : "project";
  const scroller = useRef<HTMLDivElement>(null);

  const teamProps: TeamViewProps = {
    items: items ?? [],
    columns,
    openTaskId,
    projectId,
    ownColumns: !!detail && detail.statuses.length > 0,
    canAdd,
    adderId,
    setAdderId,
    addProject: projectChoice,
    manage:
      projectId && detail?.myRole === "maintainer"
        ? { projectId, changed: () => void reloadProject() }
        : null,
    open: openTask,
    move,
    add,
  };

  const listView = (emptyText: string) => (
    <WorkListView
      list={list}
      error={shown.error}
      q={q}
      emptyText={emptyText}
      approvals={loose}
      folded={state.folded}
      setFolded={(folded) => change({ folded })}
      now={now}
      projectId={projectId}
      canAdd={canAdd}
      adderId={adderId}
      setAdderId={setAdderId}
      add={add}
      projectChoice={projectChoice}
      reload={shown.reload}
      patch={shown.patch}
      drop={shown.drop}
      scroller={scroller}
    />
  );
  const chosenView = () => {
    if (view === "board") return items ? <Board {...teamProps} /> : listView("Nothing here yet.");
    if (view === "calendar")
      return items ? <Calendar {...teamProps} /> : listView("Nothing here yet.");
    return listView("Nothing here yet.");
  };
  const viewSwitch = (key: "team" | "project") => (
    <Tabs
      aria-label="View"
      className="wk-views"
      tabs={VIEWS}
      value={view}
      onChange={(id) => {
        setAdderId(null);
        change({ views: { ...state.views, [key]: id as ViewKind } });
      }}
    />
  );
  const searchField = (label: string) => (
    <SearchField label={label} value={search} onChange={setSearch} />
  );

  let body: ReactNode;
  if (table) {
    body = peek ? (
      <ProjectHeadView project={peek} progress={null}>
        <p className="wk-body__empty">
          You're not in this project. Its maintainers can add you. Only members see what's inside.
        </p>
      </ProjectHeadView>
    ) : (
      <ProjectsTable projects={projects} onChoose={chooseProject} onNew={() => setMaking(true)} />
    );
  } else if (scope === "you") {
    body = (
      <>
        <ForYouBar
          filters={filters}
          onChange={setFilters}
          search={searchField("Search your tasks")}
        />
        {q === "" && <HandedToYou />}
        {listView("Nothing matches these filters.")}
      </>
    );
  } else if (inTeam) {
    body = (
      <>
        <TeamBar
          views={viewSwitch("team")}
          projects={mine}
          project={teamProject}
          onProject={(id) => {
            setAdderId(null);
            setTeamProject(id);
          }}
          who={who}
          onWho={setWho}
          needsMe={needsMe}
          onNeedsMe={setNeedsMe}
          search={searchField("Search the team's tasks")}
        />
        {chosenView()}
      </>
    );
  } else {
    const head = answer ?? scopeSummary;
    body = head ? (
      <ProjectHeadView project={head} progress={items && q === "" ? projectProgress(items) : null}>
        <Tabs
          aria-label="Project"
          tabs={[
            { id: "tasks", label: "Tasks" },
            { id: "overview", label: "Overview" },
          ]}
          value={projectTab}
          onChange={(id) => setProjectTab(id as "tasks" | "overview")}
        />
        {projectTab === "overview" ? (
          <ProjectOverview projectId={projectId!} onLeft={() => goTo("you")} />
        ) : (
          <>
            <div className="wk-filters" role="group" aria-label="Filters">
              {viewSwitch("project")}
              {searchField(`Search ${head.name}`)}
            </div>
            {chosenView()}
          </>
        )}
      </ProjectHeadView>
    ) : (
      <p className="wk-body__empty">Loading the project</p>
    );
  }

  return (
    <div className="wk-page" data-compact={compact || undefined} ref={scroller}>
      <PaneHeader
        glyph={<Icon name="briefcase" size={18} />}
        title="Work"
        subtitle={countsLine(counts)}
        actions={
          <>
            <NotifyBell />
            <Button size="sm" icon="plus" disabled={!canTakeTask} onClick={newTask}>
              New task
            </Button>
          </>
        }
      />
      <div className="wk-tabs">
        <div role="tablist" aria-label="Scope" className="pm-tabs">
          <ScopeTab selected={tab === "you"} onClick={() => goTo("you")} warning>
            For you <span className="wk-tab__count">{counts.needs}</span>
          </ScopeTab>
          <ScopeTab selected={tab === "team"} onClick={() => goTo("team")}>
            Team
          </ScopeTab>
          <ScopeTab
            selected={tab === "projects"}
            onClick={() => {
              goTo(state.scope);
              setTable(true);
            }}
          >
            Projects <span className="wk-tab__count">{mine.length}</span>
          </ScopeTab>
        </div>
        <JumpMenu
          projects={projects}
          current={tab === "project" ? scopeSummary : null}
          onChoose={chooseProject}
          onNew={() => setMaking(true)}
        />
      </div>
      <div className="wk-body">{body}</div>
      {making && <NewProjectDialog onClose={() => setMaking(false)} onCreated={created} />}
    </div>
  );
}
