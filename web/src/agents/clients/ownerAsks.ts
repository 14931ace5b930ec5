// The owner asks client: list, decide, confirm and cancel.
import { useMemo } from "react";
import type { Api } from "../../lib/api/client";
import { seg } from "../../lib/api/request";
import { useLiveWorkspace } from "../../lib/live";
import type { OwnerAccess, OwnerAsk } from "../requests/owner/types";

export type OwnerAskScope = "request" | "conversation" | "always";

export type OwnerAskDecision =
  | { action: "allow"; access: OwnerAccess; scope: OwnerAskScope }
  | { action: "reply" | "decline"; text?: string };

export type OwnerAsksClient = ReturnType<typeof ownerAsksClient>;

export function ownerAsksClient(api: Pick<Api, "call">) {
  const ask = (id: string) => `/api/owner-asks/${seg(id)}`;
  return {
    list: () => api.call<{ asks: OwnerAsk[] }>("GET", "/api/owner-asks"),
    decide: (id: string, decision: OwnerAskDecision) =>
      api.call<OwnerAsk>("POST", `${ask(id)}/decide`, decision),
    confirm: (id: string, send: boolean) =>
      api.call<OwnerAsk>("POST", `${ask(id)}/confirm`, { send }),
    cancel: (id: string) => api.call<OwnerAsk>("POST", `${ask(id)}/cancel`),
  };
}

/** The owner asks client of the current workspace, rebuilt only when its account changes. */
export function useOwnerAsksClient(): OwnerAsksClient {
  const api = useLiveWorkspace().api;
  return useMemo(() => ownerAsksClient(api), [api]);
}
