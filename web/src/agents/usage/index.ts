// The usage report view, used under Account, Workspace settings and an agent's settings.
import type { ReactNode } from "react";
import type { UsageScope } from "./client";

export interface UsageViewProps {
  scope: UsageScope;
  agentId?: string | null;
  compact?: boolean;
  onOpenConversation?: (id: string) => void;
}

export function UsageView(_props: UsageViewProps): ReactNode {
  return null;
}

export * from "./client";
