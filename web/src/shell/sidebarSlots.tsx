// What areas add to the sidebar and the main view: marks on rooms and people, what a page's
// entry shows, a strip above the update banner, and the pages themselves.
import { createContext, useContext, type ComponentType, type ReactNode } from "react";
import type { PageView } from "./views";

export interface PageEntryExtra {
  /** False hides the entry. */
  shown?: boolean;
  title?: string;
  trailing?: ReactNode;
  dot?: boolean;
  /** What the dot says to a screen reader. */
  dotLabel?: string;
  /** Marks the entry as having something new. */
  unread?: boolean;
  /** Opens the page in the area's own way, in place of only switching to it. */
  onClick?: () => void;
  /** Drawn under the entry (an area's own items: pinned apps). */
  after?: (rail: boolean) => ReactNode;
}

export interface SidebarSlots {
  /** After a room's name: what goes on in it. */
  roomMarker?: ComponentType<{ roomId: string }>;
  /** After a person's name in a direct message's entry. */
  memberBadge?: ComponentType<{ memberId: string }>;
  /** What a page's entry shows besides its name; hooks, called every render of the sidebar. */
  entries?: Partial<Record<PageView, () => PageEntryExtra>>;
  /** Above the update banner at the sidebar's foot, folded or not. */
  foot?: ComponentType<{ rail: boolean }>;
}

export interface PageProps {
  compact?: boolean;
}

export type PageSlots = Partial<Record<PageView, ComponentType<PageProps>>>;

/** A side panel an area shows for one item (a to-do, a task), beside the main view. */
export interface SidePanelProps {
  id: string;
  onClose(): void;
}

/** The app beside the conversation; `id` is the app's, `target` what its opener asked for. */
export interface AppSidePanelProps extends SidePanelProps {
  target?: Record<string, unknown>;
}

export type SidePanelSlots = Partial<Record<"todo" | "task", ComponentType<SidePanelProps>>> & {
  app?: ComponentType<AppSidePanelProps>;
};

const SidebarContext = createContext<SidebarSlots>({});
const PagesContext = createContext<PageSlots>({});
const PanelsContext = createContext<SidePanelSlots>({});

export const SidebarSlotsProvider = SidebarContext.Provider;
export const PageSlotsProvider = PagesContext.Provider;
export const SidePanelSlotsProvider = PanelsContext.Provider;

export function useSidePanelSlots(): SidePanelSlots {
  return useContext(PanelsContext);
}

export function useSidebarSlots(): SidebarSlots {
  return useContext(SidebarContext);
}

export function usePageSlots(): PageSlots {
  return useContext(PagesContext);
}

const NO_ENTRY: PageEntryExtra = {};

/** The entry hooks the sidebar calls, page by page; fixed for the program's life. */
export function useEntryExtras(
  slots: SidebarSlots,
  pages: readonly PageView[],
): Partial<Record<PageView, PageEntryExtra>> {
  const out: Partial<Record<PageView, PageEntryExtra>> = {};
  for (const page of pages) out[page] = slots.entries?.[page]?.() ?? NO_ENTRY;
  return out;
}
