// The usage client: reports, export, budgets, prices and notices of the active workspace.
import { useMemo } from "react";
import type { Api } from "../../lib/api/client";
import { ApiError } from "../../lib/api/errors";
import { httpFetch } from "../../lib/api/http";
import { query as queryString, seg, unreachableError } from "../../lib/api/request";
import type { Metric, Period } from "../../lib/format";
import { useWorkspace } from "../../lib/live";

export type UsageScope = "workspace" | "agent" | "mine";

export interface UsageQuery {
  scope: UsageScope;
  agentId?: string | null;
  from: string;
  to: string;
  /** The time zone days are counted in; the browser's when left out. */
  tz?: string;
}

export interface Budget {
  id: string;
  scope: "workspace" | "agent";
  agentId?: string | null;
  appliesTo: "all" | "each" | "member";
  memberId?: string | null;
  metric: Metric;
  period: Period;
  limit: number;
  onExceed: "warn" | "pause";
  used: number;
  state: "ok" | "warning" | "reached";
  resetsAt: string;
  people?: { memberId: string; used: number; state: Budget["state"] }[];
  held?: number;
  canManage?: boolean;
}

export interface BudgetFields {
  scope: Budget["scope"];
  agentId: string | null;
  appliesTo: Budget["appliesTo"];
  memberId: string | null;
  period: Period;
  metric: Metric;
  limit: number;
  onExceed: Budget["onExceed"];
}

export interface Price {
  model: string;
  input: number;
  output: number;
  cacheRead: number | null;
  cacheWrite: number | null;
}

export interface UsageNoticeRecord {
  id: string;
  agentId: string | null;
  memberId: string | null;
  period: Period;
  level: "warning" | "reached";
  metric: Metric;
  used: number;
  limit: number;
  onExceed: "warn" | "pause";
  resetsAt: string;
}

export interface UsageTotals {
  costUsd: number | null;
  runs: number;
  failed: number;
  seconds: number;
  toolCalls: number;
  inputTokens: number;
  outputTokens: number;
  unpriced: number;
}

export interface UsageLine {
  id: string | null;
  label: string;
  removed?: boolean;
  runs: number;
  seconds: number;
  inputTokens: number;
  outputTokens: number;
  costUsd: number | null;
  unpriced: number;
}

export interface CostlyRun {
  runId: string;
  agentLabel: string;
  place: string;
  roomId: string | null;
  requestedBy: string | null;
  startedAt: string;
  seconds: number;
  model: string | null;
  status: string;
  costUsd: number | null;
  inputTokens: number;
  outputTokens: number;
  costSource?: string | null;
}

export interface UsageReport {
  totals: UsageTotals;
  previous: UsageTotals | null;
  days: { day: string; runs: number; seconds: number; costUsd: number | null; unpriced: number }[];
  agents: UsageLine[];
  people: UsageLine[];
  places: UsageLine[];
  models: UsageLine[];
  top: CostlyRun[];
  budgets: Budget[];
  notices: UsageNoticeRecord[];
  timeZone: string;
}

/** The browser's time zone name, or "UTC" when it has none. */
export function browserTimeZone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || "UTC";
  } catch {
    return "UTC";
  }
}

/** The query fields of a report or export: `agentId` only when given. */
export function usageQueryFields(query: UsageQuery) {
  return {
    scope: query.scope,
    ...(query.agentId ? { agentId: query.agentId } : {}),
    from: query.from,
    to: query.to,
    tz: query.tz || browserTimeZone(),
  };
}

/** What the client needs of the main client; `server` and `workspaceId` serve the CSV download. */
export type UsageTransport = Pick<Api, "call"> & Partial<Pick<Api, "server" | "workspaceId">>;

export type UsageClient = ReturnType<typeof usageClient>;

export function usageClient(api: UsageTransport, token?: string | null) {
  const call = api.call;
  const budget = (id: string) => `/api/usage/budgets/${seg(id)}`;

  // A plain download: the token and workspace, but no JSON Accept or Content-Type.
  const exportCsv = async (query: UsageQuery): Promise<Blob> => {
    const server = api.server ?? "";
    const headers: Record<string, string> = {};
    if (token) headers.Authorization = `Bearer ${token}`;
    if (api.workspaceId) headers["X-Workspace-Id"] = api.workspaceId;
    let response: Response;
    try {
      response = await httpFetch(
        `${server}/api/usage/export.csv${queryString(usageQueryFields(query))}`,
        { method: "GET", headers },
      );
    } catch {
      throw unreachableError(server);
    }
    if (!response.ok) {
      throw new ApiError(`Couldn't export (${response.status}).`, response.status);
    }
    return response.blob();
  };

  return {
    report: (query: UsageQuery) =>
      call<UsageReport>("GET", `/api/usage/report${queryString(usageQueryFields(query))}`),
    exportLink: (query: UsageQuery) =>
      call<{ url: string; filename: string; runs: number }>(
        "POST",
        "/api/usage/export",
        usageQueryFields(query),
      ),
    exportCsv,
    addBudget: (fields: BudgetFields, timeZone: string = browserTimeZone()) =>
      call<Budget>("POST", "/api/usage/budgets", { timeZone, ...fields }),
    updateBudget: (id: string, fields: Partial<BudgetFields>) =>
      call<Budget>("PATCH", budget(id), fields),
    removeBudget: (id: string) => call<unknown>("DELETE", budget(id)),
    letThrough: (runId: string) =>
      call<unknown>("POST", `/api/runs/${seg(runId)}/budget-override`, {}),
    prices: () => call<Price[]>("GET", "/api/usage/prices"),
    savePrices: (prices: Price[]) => call<Price[]>("PUT", "/api/usage/prices", { prices }),
    dismissNotice: (id: string) =>
      call<unknown>("POST", `/api/usage/notices/${seg(id)}/dismiss`, {}),
  };
}

/** The client of the active account's server, token and workspace. */
export function useUsageClient(): UsageClient {
  const { api, account } = useWorkspace();
  return useMemo(() => usageClient(api, account.token), [api, account.token]);
}
