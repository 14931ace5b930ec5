// Room details: the tabs other areas fill (Automations, GitHub, Follows) and the guideline card.
import type { ReactNode } from "react";
import { hasFeature } from "../../lib/api/features";
import type { Conversation, Workspace } from "../../lib/live";
import { FEED_SERVICES } from "../../shell/bus";

export type RoomDetailTabId = "about" | "automations" | "github" | "follows";

export interface RoomDetailTabProps {
  room: Conversation;
  /** Follows: the service asked for as the starting tab. */
  service?: string;
  onClose: () => void;
}

export type RoomDetailTabRender = (props: RoomDetailTabProps) => ReactNode;

/** The filled tabs; a tab shows when its feature is on and something renders it. */
export const roomDetailTabs: Partial<
  Record<Exclude<RoomDetailTabId, "about">, RoomDetailTabRender>
> = {};

/** The guideline card at the top of About and "How agents respond" (with the "guidelines" feature). */
export const roomDetailSlots: {
  guidelineCard?: (room: Conversation) => ReactNode;
  responder?: (room: Conversation) => ReactNode;
} = {};

export const ROOM_DETAIL_TABS: readonly {
  id: Exclude<RoomDetailTabId, "about">;
  label: string;
  feature: string;
}[] = [
  { id: "automations", label: "Automations", feature: "automations" },
  { id: "github", label: "GitHub", feature: "github-notifications" },
  { id: "follows", label: "Follows", feature: "feeds" },
];

/** Services a room follows through the Follows tab (GitHub has its own). */
export const FOLLOW_SERVICES: readonly string[] = FEED_SERVICES.filter((s) => s !== "github");

export function availableTabs(
  workspace: Workspace | null | undefined,
  filled: Partial<Record<string, unknown>> = roomDetailTabs,
): { id: RoomDetailTabId; label: string }[] {
  return [
    { id: "about", label: "About" },
    ...ROOM_DETAIL_TABS.filter((t) => hasFeature(workspace, t.feature) && !!filled[t.id]),
  ];
}

/** The tab to open on: the one asked for when offered; a follow service opens Follows on it. */
export function startingTab(
  requested: string | undefined,
  offered: readonly { id: RoomDetailTabId }[],
): { tab: RoomDetailTabId; service?: string } {
  const has = (id: RoomDetailTabId) => offered.some((t) => t.id === id);
  if (FOLLOW_SERVICES.includes(requested ?? "") && has("follows")) {
    return { tab: "follows", service: requested };
  }
  const asked = offered.find((t) => t.id === requested);
  return { tab: asked ? asked.id : "about" };
}
