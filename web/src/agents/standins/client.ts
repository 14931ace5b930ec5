// The stand-ins client: grows with the agents area.
import type { Api } from "../../lib/api/client";
import { seg } from "../../lib/api/request";

/** One stretch of time a stand-in covers. */
export interface StandinPeriod {
  id: string;
  startsAt?: string;
  endsAt?: string;
  [key: string]: unknown;
}

const asRecord = (value: unknown): Record<string, unknown> =>
  value && typeof value === "object" ? (value as Record<string, unknown>) : {};

export function createStandinsClient(api: Pick<Api, "call">) {
  return {
    /** Marks the user away; the answer's period is null when no stand-in covers it. */
    away: async (fields: { until: string; note: string }) => {
      const period = asRecord(await api.call<unknown>("POST", "/api/away", fields)).period;
      const id = asRecord(period).id;
      return {
        period: typeof id === "string" ? ({ ...asRecord(period), id } as StandinPeriod) : null,
      };
    },
    /** The id of the user's own stand-in, or null when there is none. */
    mine: async () => {
      const agentId = asRecord(await api.call<unknown>("GET", "/api/stand-ins/mine")).agentId;
      return { agentId: typeof agentId === "string" && agentId ? agentId : null };
    },
    endPeriod: async (agentId: string, periodId: string) => {
      const answer = asRecord(
        await api.call<unknown>(
          "POST",
          `/api/stand-ins/${seg(agentId)}/periods/${seg(periodId)}/end`,
        ),
      );
      return { removed: answer.removed === true };
    },
  };
}

export type StandinsClient = ReturnType<typeof createStandinsClient>;
