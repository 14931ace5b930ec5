// The projects views as chunks of their own: nothing here loads before it is first shown.
import { lazyView } from "../../app/lazyView";

/** The page of view "projects". */
export const ProjectsPage = lazyView(() => import("./ProjectsPage").then((m) => m.ProjectsPage));
/** The Work view's Overview tab of a project. */
export const ProjectOverview = lazyView(() => import("./Overview").then((m) => m.ProjectOverview));
export const NewProjectDialog = lazyView(() =>
  import("./NewProjectDialog").then((m) => m.NewProjectDialog),
);
export const GitRulesSheet = lazyView(() => import("./GitRulesSheet").then((m) => m.GitRulesSheet));
