import type { VersionStatus } from "../types";

export const STATUS_LABELS: Record<VersionStatus, string> = {
  live: "Live",
  candidate: "Waiting for you",
  retired: "Earlier release",
  declined: "Declined",
  withdrawn: "Replaced",
  draft: "Draft",
};
