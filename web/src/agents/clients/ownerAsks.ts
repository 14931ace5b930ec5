// The owner asks client: list, decide, confirm and cancel.
import type { Api } from "../../lib/api/client";
import type { OwnerAccess, OwnerAsk } from "../requests/owner";

export type OwnerAskDecision =
  | { action: "allow"; access: OwnerAccess; scope: "request" | "conversation" | "always" }
  | { action: "reply" | "decline"; text?: string };

export type OwnerAsksClient = ReturnType<typeof ownerAsksClient>;

export function ownerAsksClient(api: Pick<Api, "call">) {
  return {
    list: () => api.call<{ asks: OwnerAsk[] }>("GET", "/api/owner-asks"),
    decide: (id: string, decision: OwnerAskDecision) =>
      api.call<OwnerAsk>("POST", `/api/owner-asks/${id}/decide`, decision),
    confirm: (id: string, send: boolean) =>
      api.call<OwnerAsk>("POST", `/api/owner-asks/${id}/confirm`, { send }),
    cancel: (id: string) => api.call<OwnerAsk>("POST", `/api/owner-asks/${id}/cancel`),
  };
}
