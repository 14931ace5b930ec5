// Premade agents: the registry of jobs and the status reporter.
export {
  createPremadeRegistry,
  premadeJobs,
  PREMADE_ORDER,
  PREMADE_ROWS,
  type PremadeJobId,
  type PremadeFlowProps,
  type PremadeJob,
  type PremadePageProps,
  type PremadeRegistry,
} from "./registry";
