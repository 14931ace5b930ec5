// The voice client over the main client's transport. Ids are path segments, never paths.
import type { Api } from "../../lib/api/client";
import { query, seg } from "../../lib/api/request";
import {
  DEFAULT_CALL_MINUTES,
  type AgentVoice,
  type CallAction,
  type CallRecord,
  type EndAnswer,
  type EndReason,
  type SentTurn,
  type StartAnswer,
  type VoiceStatus,
} from "./types";

export type VoiceTransport = Pick<Api, "call">;

export type StartBody = { purpose: "chat"; roomId: string } | { purpose: "setup" };

const SETTINGS = "/api/workspace/settings/voice";

export function createVoiceApi({ call }: VoiceTransport) {
  const callPath = (id: string) => `/api/voice/calls/${seg(id)}`;
  const agentVoice = (id: string) => `/api/agents/${seg(id)}/voice`;
  return {
    status: () => call<Record<string, unknown>>("GET", "/api/voice"),
    start: (body: StartBody) => call<StartAnswer>("POST", "/api/voice/calls", body),
    get: (id: string) => call<CallRecord>("GET", callPath(id)),
    connected: (id: string, providerCallId: string) =>
      call<unknown>("POST", `${callPath(id)}/connected`, { providerCallId }),
    transcript: (id: string, turns: readonly SentTurn[]) =>
      call<CallRecord>("POST", `${callPath(id)}/transcript`, { turns }),
    work: (id: string, request: string) =>
      call<CallAction>("POST", `${callPath(id)}/work`, { request }),
    /** `keepalive` lets it outlive the page, for the end sent while the window closes. */
    end: (id: string, reason: EndReason, turns: readonly SentTurn[], keepalive = false) =>
      call<EndAnswer>(
        "POST",
        `${callPath(id)}/end`,
        { reason, turns },
        keepalive ? { keepalive } : undefined,
      ),
    agentVoice: (agentId: string) => call<AgentVoice>("GET", agentVoice(agentId)),
    saveAgentVoice: (agentId: string, change: AgentVoice) =>
      call<AgentVoice>("PUT", agentVoice(agentId), { ...change, style: change.style.trim() }),
    settings: <T = unknown>() => call<T>("GET", SETTINGS),
    saveSettings: <T = unknown>(change: unknown) => call<T>("PUT", SETTINGS, change),
    removeSettings: <T = unknown>() => call<T>("DELETE", SETTINGS),
    testSettings: <T = unknown>() => call<T>("POST", `${SETTINGS}/test`, {}),
    readNotes: <T = unknown>(id: string, after?: string | number | null) =>
      call<T>("GET", `${callPath(id)}/notes${query({ after })}`),
    suggestNotes: <T = unknown>(id: string, body: unknown) =>
      call<T>("POST", `${callPath(id)}/notes/suggestions`, body),
  };
}

export type VoiceApi = ReturnType<typeof createVoiceApi>;

/** The status with its defaults filled: 15 minutes per call when the server doesn't say. */
export function readStatus(raw: Record<string, unknown>): VoiceStatus {
  const minutes =
    typeof raw.maxCallMinutes === "number" && raw.maxCallMinutes > 0
      ? raw.maxCallMinutes
      : DEFAULT_CALL_MINUTES;
  return {
    ...raw,
    enabled: raw.enabled === true,
    maxCallMinutes: minutes,
    setupCalls: raw.setupCalls === true,
    maxSeconds: minutes * 60,
  };
}
