// The status reporter's settings page.
export { ReporterPage } from "./ReporterPage";
export { reporterStatusLine, type ReporterStatusFacts } from "./status";
