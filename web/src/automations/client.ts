// The automations client: one function per server operation of the Automations area.
import type { Api } from "../lib/api/client";
import { featureError, type FeatureHolder } from "../lib/api/features";
import { query, seg } from "../lib/api/request";
import type {
  Automation,
  AutomationDefinition,
  HeldCall,
  Proposal,
  Revision,
  RunRecord,
  Preview,
  RunStatus,
  Secrets,
  Trigger,
} from "./types";

/** Where the definition is reviewed or saved. */
export interface Placement {
  roomId: string;
  authoringThreadId: string | null;
}

export type PreviewRequest = AutomationDefinition & Placement & { automationId?: string };

export type CreateRequest = AutomationDefinition &
  Placement & { signed: boolean; tryOnce: boolean; proposalId?: string };

/** `signed` only with a webhook. */
export type UpdateRequest = AutomationDefinition & { signed?: boolean };

export interface CreateAnswer {
  automation: Automation;
  secrets: Secrets | null;
  trial: RunRecord | null;
}

export interface SecretsAnswer {
  automation: Automation;
  secrets: Secrets | null;
}

export interface RunsQuery {
  automationId?: string;
  status?: RunStatus | "";
  trigger?: Trigger | "";
  /** A creation time: runs made before it. */
  before?: string;
  limit?: number;
}

export interface RunsPage {
  runs: RunRecord[];
  more: boolean;
}

export type DeliveryAction = "replay" | "discard";

/** A list answered bare or inside an object under `key`. */
function listIn<T>(answer: unknown, key: string): T[] {
  if (Array.isArray(answer)) return answer as T[];
  const inner = (answer as Record<string, unknown> | null)?.[key];
  return Array.isArray(inner) ? (inner as T[]) : [];
}

const ROOT = "/api/automations";
const one = (id: string) => `${ROOT}/${seg(id)}`;

export type AutomationsClient = ReturnType<typeof automationsClient>;

export function automationsClient(api: Pick<Api, "call">) {
  const { call } = api;
  return {
    /** Every automation in the rooms the viewer is in, or one room's. */
    list: async (roomId?: string | null): Promise<Automation[]> =>
      listIn<Automation>(await call<unknown>("GET", ROOT + query({ roomId })), "automations"),
    get: (id: string) => call<Automation>("GET", one(id)),
    preview: (body: PreviewRequest) => call<Preview>("POST", `${ROOT}/preview`, body),
    create: async (body: CreateRequest): Promise<CreateAnswer> => {
      const answer = await call<Partial<CreateAnswer>>("POST", ROOT, body);
      return {
        automation: answer.automation!,
        secrets: answer.secrets ?? null,
        trial: answer.trial ?? null,
      };
    },
    update: async (id: string, body: UpdateRequest): Promise<SecretsAnswer> => {
      const answer = await call<Partial<SecretsAnswer>>("PATCH", one(id), body);
      return { automation: answer.automation!, secrets: answer.secrets ?? null };
    },
    remove: (id: string) => call<unknown>("DELETE", one(id)),
    /** `tryOnce`: its answer stays in its history instead of being posted. */
    run: (id: string, tryOnce: boolean) => call<RunRecord>("POST", `${one(id)}/run`, { tryOnce }),
    pause: (id: string) => call<Automation>("POST", `${one(id)}/pause`, {}),
    resume: (id: string) => call<Automation>("POST", `${one(id)}/resume`, {}),

    runs: async (q: RunsQuery): Promise<RunsPage> => {
      const answer = await call<Partial<RunsPage> | null>("GET", `${ROOT}/runs${query({ ...q })}`);
      return { runs: listIn<RunRecord>(answer, "runs"), more: !!answer?.more };
    },
    runRecord: (runId: string) => call<RunRecord>("GET", `${ROOT}/runs/${seg(runId)}`),

    revisions: async (id: string): Promise<Revision[]> =>
      listIn<Revision>(await call<unknown>("GET", `${one(id)}/revisions`), "revisions"),
    restore: (id: string, revision: number) =>
      call<unknown>("POST", `${one(id)}/revisions/${seg(revision)}/restore`, {}),

    /** Keeps or changes the signing choice; the old URL stops working. */
    rotateWebhook: async (id: string, signed: boolean): Promise<SecretsAnswer> => {
      const answer = await call<Partial<SecretsAnswer>>("POST", `${one(id)}/webhook`, { signed });
      return { automation: answer.automation!, secrets: answer.secrets ?? null };
    },
    revokeWebhook: (id: string) => call<unknown>("DELETE", `${one(id)}/webhook`),

    /** Calls to its webhook; "held": those held while it was paused. */
    deliveries: async (id: string, status: string | null = "held"): Promise<HeldCall[]> =>
      listIn<HeldCall>(
        await call<unknown>("GET", `${one(id)}/deliveries${query({ status })}`),
        "deliveries",
      ),
    /** Without ids: the server's choice (the oldest ones for a replay, all for a discard). */
    decideDeliveries: (id: string, action: DeliveryAction, ids?: readonly string[]) =>
      call<{ count: number }>(
        "POST",
        `${one(id)}/deliveries`,
        ids ? { action, ids: [...ids] } : { action },
      ),

    proposal: (id: string) => call<Proposal>("GET", `/api/automation-proposals/${seg(id)}`),
    dismissProposal: (id: string) =>
      call<Proposal>("POST", `/api/automation-proposals/${seg(id)}/dismiss`, {}),
  };
}

/** An answer that is an automation (restores and other actions may send one back). */
export function asAutomation(value: unknown): Automation | null {
  if (!value || typeof value !== "object") return null;
  const v = value as Partial<Automation>;
  return typeof v.id === "string" && typeof v.roomId === "string" && typeof v.name === "string"
    ? (v as Automation)
    : null;
}

/** A failed list as every view words it: an older server reads as one. */
export function listError(error: unknown, workspace: FeatureHolder | null | undefined): string {
  return featureError(error, workspace, "automations");
}
