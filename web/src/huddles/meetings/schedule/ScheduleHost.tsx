// Shows the scheduling dialog whenever the meetings hold a scheduling target; the dialog is its
// own chunk, fetched the first time it opens.
import { lazyView } from "../../../app/lazyView";
import { useMeetingsMaybe } from "../MeetingsProvider";
import type { ScheduleTarget } from "../types";

const ScheduleDialog = lazyView(() => import("./ScheduleDialog").then((m) => m.ScheduleDialog));

// A new target starts the dialog afresh.
const targetKey = (t: ScheduleTarget) =>
  "meeting" in t ? `meeting:${t.meeting.id}` : "roomId" in t ? `room:${t.roomId}` : "new";

export function ScheduleHost() {
  const meetings = useMeetingsMaybe();
  const target = meetings?.available ? meetings.scheduling : null;
  if (!meetings || !target) return null;
  return (
    <ScheduleDialog key={targetKey(target)} target={target} onClose={meetings.closeSchedule} />
  );
}
ScheduleHost.preload = ScheduleDialog.preload;
