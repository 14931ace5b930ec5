// The status reporter: its job entry, with its set-up flow and its page.
import type { PremadeJob } from "../registry";
import { ReporterPage } from "./page";

export const statusReporterJob: PremadeJob = {
  job: "status_reporter",
  label: "Status reporter",
  description:
    "Tells teammates how your projects are going while you're away. Read-only, only the folders you pick, and you see every question.",
  icon: "activity",
  Flow: () => null,
  Page: ReporterPage,
};
