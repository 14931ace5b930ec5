// The owner ask as the server sends it.

export type OwnerAskStatus =
  "open" | "pending_confirm" | "allowed" | "answered" | "declined" | "cancelled";

export interface OwnerAccess {
  folders: { path: string; edit: boolean }[];
  /** Permission rules, such as "Bash(npm test:*)". */
  commands: string[];
  /** Host names. */
  web: string[];
}

export interface OwnerAsk {
  id: string;
  /** "owner": a teammate asks the agent's owner for access; anything else: the agent asks a teammate. */
  kind: string;
  agentId: string;
  requesterId: string;
  targetId: string;
  status: OwnerAskStatus | (string & {});
  canDecide?: boolean;
  createdAt?: string;
  triggerExcerpt?: string | null;
  question?: string | null;
  summary?: string | null;
  why?: string | null;
  access?: OwnerAccess | null;
  granted?: OwnerAccess | null;
  decidedBy?: string | null;
  decidedAt?: string | null;
  reason?: string | null;
  outcome?: string | null;
}
