// What the scheduling dialog is open on, for the meetings provider to hold and hand out.
import { useCallback, useState } from "react";
import type { ScheduleTarget } from "./types";

export function useScheduleTarget() {
  const [scheduling, setScheduling] = useState<ScheduleTarget | null>(null);
  const schedule = useCallback((target: ScheduleTarget) => setScheduling(target), []);
  const closeSchedule = useCallback(() => setScheduling(null), []);
  return { scheduling, schedule, closeSchedule };
}
