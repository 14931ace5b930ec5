// What other areas use of projects. The views load on demand through lazy.ts.
export { isDetail, suggestKey, normaliseKey, isValidKey, repositoryReach } from "./logic";
export type { ProjectAnswer, ProjectDetail, ProjectSummary, ProjectStatus } from "./types";
export type { NewProjectDialogProps } from "./NewProjectDialog";
export type { ProjectOverviewProps } from "./Overview";
export type { GitRulesSheetProps } from "./GitRulesSheet";
