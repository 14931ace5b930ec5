// Loading projects and running their actions: lists reload on any project change, a detail on
// its own.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { hasFeature } from "../../lib/api/features";
import { useLiveEvents, useWorkspace } from "../../lib/live";
import { useGithubClient } from "../../integrations/github/client";
import { useToast } from "../../ui";
import { isDetail } from "./logic";
import type { ProjectView } from "./context";
import type { AppRepositories, ProjectAnswer, ProjectDetail, ProjectSummary } from "./types";

const changedProject = (event: { type: string; projectId?: unknown }) =>
  event.type === "project.changed" ? String(event.projectId ?? "") : null;

export function useFeatures() {
  const ws = useWorkspace();
  return useCallback((name: string) => hasFeature(ws, name), [ws]);
}

/** The viewer's projects and those listed to them; a failed load keeps what was there. */
export function useProjectList() {
  const { api } = useWorkspace();
  const toast = useToast();
  const [projects, setProjects] = useState<ProjectSummary[] | null>(null);
  const reload = useCallback(async () => {
    try {
      const list = await api.projects<ProjectSummary[]>();
      setProjects(Array.isArray(list) ? list : []);
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    }
  }, [api, toast]);
  useEffect(() => {
    void reload();
  }, [reload]);
  useLiveEvents("accepted", (event) => {
    if (changedProject(event) !== null) void reload();
  });
  return { projects, reload, setProjects };
}

/** One project as the server shows it to the viewer. */
export function useProject(projectId: string | null, onFailed?: (error: unknown) => void) {
  const { api } = useWorkspace();
  const [project, setProject] = useState<ProjectAnswer | null>(null);
  const failed = useRef(onFailed);
  useEffect(() => {
    failed.current = onFailed;
  });
  // Answers for a project no longer shown are dropped.
  const shown = useRef(projectId);
  shown.current = projectId;
  const reload = useCallback(async () => {
    if (!projectId) return;
    try {
      const answer = await api.project<ProjectAnswer>(projectId);
      if (shown.current === projectId) setProject(answer);
    } catch (error) {
      if (shown.current === projectId) failed.current?.(error);
    }
  }, [api, projectId]);
  useEffect(() => {
    setProject(null);
    void reload();
  }, [reload]);
  useLiveEvents("accepted", (event) => {
    if (projectId && changedProject(event) === projectId) void reload();
  });
  return { project: project?.id === projectId ? project : null, reload, setProject };
}

export type RunAction = (
  request: () => Promise<unknown>,
  done?: string | ((answer: unknown) => string | null),
) => Promise<boolean>;

/**
 * The one way an action runs: a detail in the answer replaces the shown project, anything else
 * reloads it; then the action's toast, or the server's message as a danger toast.
 */
export function useProjectAction(
  setProject: (project: ProjectDetail) => void,
  reload: () => Promise<void>,
): RunAction {
  const toast = useToast();
  return useCallback(
    async (request, done) => {
      try {
        const answer = await request();
        if (isDetail(answer as ProjectAnswer)) setProject(answer as ProjectDetail);
        else await reload();
        const text = typeof done === "function" ? done(answer) : done;
        if (text) toast(text);
        return true;
      } catch (error) {
        toast(errorText(error), { tone: "danger" });
        return false;
      }
    },
    [setProject, reload, toast],
  );
}

/** The app's repositories when the feature is there; a failed load counts as none known. */
export function useAppRepositories(wanted: boolean) {
  const github = useGithubClient();
  const [record, setRecord] = useState<AppRepositories | null>(null);
  const [failed, setFailed] = useState(false);
  const reload = useCallback(async () => {
    if (!wanted) return;
    try {
      setRecord(await github.appRepositories());
      setFailed(false);
    } catch {
      setRecord(null);
      setFailed(true);
    }
  }, [github, wanted]);
  useEffect(() => {
    void reload();
  }, [reload]);
  return useMemo(
    () => ({ record: wanted ? record : null, failed: wanted && failed, reload }),
    [wanted, record, failed, reload],
  );
}

/** The name of a member, or the wording for someone who left. */
export function useMemberName() {
  const ws = useWorkspace();
  return useCallback(
    (id: string | null | undefined) =>
      id && ws.member(id) ? ws.displayName(id) : "Someone who left",
    [ws],
  );
}

/** Leaving a project: the viewer takes themselves out, then the caller moves away. */
export function useLeaveProject(projectId: string, onLeft: () => void) {
  const ws = useWorkspace();
  const toast = useToast();
  return useCallback(async () => {
    if (!ws.me) return;
    try {
      await ws.api.removeProjectMember(projectId, ws.me.id);
      onLeft();
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    }
  }, [ws, projectId, onLeft, toast]);
}

/** The section context of a detail: the action routine, the flags and who looks. */
export function useProjectViewValue(
  project: ProjectDetail | null,
  setProject: (p: ProjectDetail) => void,
  reload: () => Promise<void>,
  overview: boolean,
  app: ProjectView["app"],
): ProjectView | null {
  const has = useFeatures();
  const run = useProjectAction(setProject, reload);
  return useMemo(
    () =>
      project && {
        project,
        run,
        maintainer: project.myRole === "maintainer",
        overview,
        has,
        app,
      },
    [project, run, overview, has, app],
  );
}
