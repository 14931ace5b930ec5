// What every section of a shown project needs: the project, the action routine and who looks.
import { createContext, useContext } from "react";
import type { RunAction } from "./data";
import type { AppRepositories, ProjectDetail } from "./types";

export interface ProjectView {
  project: ProjectDetail;
  run: RunAction;
  maintainer: boolean;
  /** The denser Overview of the Work view, with its own wording. */
  overview: boolean;
  has: (feature: string) => boolean;
  app: { record: AppRepositories | null; failed: boolean; reload: () => Promise<void> };
}

export const ProjectViewContext = createContext<ProjectView | null>(null);

export function useProjectView(): ProjectView {
  const view = useContext(ProjectViewContext);
  if (!view) throw new Error("useProjectView outside ProjectViewContext");
  return view;
}
