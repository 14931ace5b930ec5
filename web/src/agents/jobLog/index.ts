// The job log premade agents keep: its client, its rules and its view.
export {
  jobLogClient,
  useJobLogClient,
  JOB_LOG_PAGE,
  type JobLogClient,
  type JobLogEntry,
} from "./client";
export {
  detailLine,
  offersOlder,
  outcomeTag,
  withNewestPage,
  withOlderPage,
  NO_ENTRIES,
  SOMEONE_WHO_LEFT,
  type JobLogList,
  type JobLogPlace,
  type OutcomeTone,
} from "./logic";
export { JobLogView, type JobLogViewProps } from "./JobLogView";
export { useJobLog, JOB_LOG_POLL_MS, type JobLog } from "./useJobLog";
