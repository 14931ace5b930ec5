// Lines of the People and Agents sections of Room details.
import { firstName, sentenceDate } from "../../lib/dates";
import type { Member } from "../../lib/live";
import type { RoomAgent } from "../roles";

/** "Reads from today at 9:05 AM · added by you", "Reads everything here · added by Rina". */
export function agentReadsLine(
  agent: RoomAgent,
  meId: string | null | undefined,
  memberOf: (id: string | null | undefined) => Member | undefined,
  now: Date = new Date(),
): string {
  const reads = agent.visibleFrom
    ? `Reads from ${sentenceDate(agent.visibleFrom, now, { time: true })}`
    : "Reads everything here";
  if (!agent.addedBy) return reads;
  const adder =
    agent.addedBy === meId ? "you" : firstName(memberOf(agent.addedBy)?.displayName ?? "");
  return `${reads} · added by ${adder}`;
}
