// Backup approvers: who approves while the owner is away, and until when.
import { addDays } from "../../lib/dates";

export interface BackupApprover {
  id: string;
  approverId: string;
  expiresAt: string;
}

export const BACKUP_FOR = [
  { value: "3", label: "For 3 days" },
  { value: "7", label: "For a week" },
  { value: "14", label: "For two weeks" },
  { value: "30", label: "For 30 days" },
  { value: "90", label: "For 90 days" },
] as const;

export const BACKUP_DEFAULT_DAYS = 7;

/** Now plus the days, stepped as calendar days so a change of clocks can't shift it. */
export function backupEnd(days: number, now: Date = new Date()): string {
  const end = addDays(now, days);
  end.setSeconds(now.getSeconds(), now.getMilliseconds());
  return end.toISOString();
}
