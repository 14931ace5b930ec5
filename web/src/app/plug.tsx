// How an area plugs into the workspace: one registration per area, composed once by the root.
// Lists are joined in the areas' order; named entries are claimed by one area only, and two
// areas claiming one name is an error, so no area silently replaces another's part.
import { useMemo, type ComponentType, type ReactNode } from "react";
import type { MessageSlots } from "../messages/slots";
import type { ConversationSlots } from "../conversation/slots";
import type { SettingsPage } from "../settings/registry";
import type { AgentSection } from "../agents/settings/sections";
import type { PageSlots, SidePanelSlots, SidebarSlots } from "../shell/sidebarSlots";
import type { Load } from "./idle";

export type Wrapper = ComponentType<{ children: ReactNode }>;

/** A message slot an area's hook may fill: a whole slot, or one named entry of a map. */
export type MessageSlotClaim =
  | Exclude<keyof MessageSlots, "menu" | "special">
  | `menu.${keyof NonNullable<MessageSlots["menu"]>}`
  | `special.${keyof NonNullable<MessageSlots["special"]>}`;

/** Message slots computed from a hook (the live runs, the file context); called every render. */
export interface LiveMessageSlots {
  /** What the hook may fill; anything else it returns is an error. */
  claims: readonly MessageSlotClaim[];
  use: () => MessageSlots;
}

export interface Area {
  name: string;
  /** Providers by name; where each goes is declared once in the areas' provider order. */
  providers?: Record<string, Wrapper>;
  messageSlots?: MessageSlots;
  liveMessageSlots?: LiveMessageSlots;
  conversationSlots?: ConversationSlots;
  /** Settings pages by navigation key. */
  settingsPages?: Record<string, SettingsPage>;
  /** Agent sections by id: their views and marks (place and label come from the table). */
  agentSections?: Record<string, Partial<AgentSection>>;
  /** Mounted once inside every provider, beside the layout (dialog hosts, badges). */
  hosts?: ComponentType[];
  /** Pages of the main view by name. */
  pages?: PageSlots;
  /** Side panels for one item, each with one owner. */
  sidePanels?: SidePanelSlots;
  /** Marks, entries and the foot strip of the sidebar; each named entry has one owner. */
  sidebar?: SidebarSlots;
  /**
   * Chunks the first screen needs soon (the composer), asked for as the workspace opens;
   * every other view is fetched in idle time after the first paint, or on first use.
   */
  preload?: Load[];
  /** Run once when the areas are installed: fills registries the area owns. */
  install?: () => void;
}

export interface ComposedAreas {
  /** Outermost first. */
  providers: Wrapper[];
  messageSlots: MessageSlots;
  liveMessageSlots: LiveMessageSlots[];
  conversationSlots: ConversationSlots;
  settingsPages: [string, SettingsPage][];
  agentSections: [string, Partial<AgentSection>][];
  hosts: ComponentType[];
  pages: PageSlots;
  sidePanels: SidePanelSlots;
  sidebar: SidebarSlots;
  preload: Load[];
  /** What is fetched in idle time after the first paint, in this order. */
  idle: Load[];
  install: (() => void)[];
}

/** Two areas claimed one name. */
export class AreaClash extends Error {
  constructor(what: string, first: string, second: string) {
    super(`Areas "${first}" and "${second}" both fill ${what}.`);
    this.name = "AreaClash";
  }
}

type Claims = Map<string, string>;

function claim(claims: Claims, what: string, area: string): void {
  const owner = claims.get(what);
  if (owner !== undefined) throw new AreaClash(what, owner, area);
  claims.set(what, area);
}

// Slots of a row that are lists or chains rather than one owner's.
const JOINED = new Set<keyof MessageSlots>(["footer", "systemCard"]);
const NAMED_MESSAGE = new Set<keyof MessageSlots>(["menu", "special"]);
const NAMED_CONVERSATION = new Set<keyof ConversationSlots>(["headerActions", "dialogs", "tabs"]);

/** The claims a set of message slots makes, as `MessageSlotClaim`s. */
function messageClaims(slots: MessageSlots): string[] {
  const out: string[] = [];
  for (const [key, value] of Object.entries(slots) as [keyof MessageSlots, unknown][]) {
    if (value === undefined || JOINED.has(key)) continue;
    if (NAMED_MESSAGE.has(key)) {
      for (const [name, entry] of Object.entries(value as object))
        if (entry !== undefined) out.push(`${key}.${name}`);
    } else out.push(key);
  }
  return out;
}

/** Adds `part` to `into`: joined slots appended in order, the rest copied (claims checked before). */
function addMessageSlots(into: MessageSlots, part: MessageSlots): void {
  for (const [key, value] of Object.entries(part) as [keyof MessageSlots, unknown][]) {
    if (value === undefined) continue;
    if (key === "footer") into.footer = [...(into.footer ?? []), ...part.footer!];
    else if (key === "systemCard") into.systemCard = chainCards(into.systemCard, part.systemCard!);
    else if (key === "menu") into.menu = { ...into.menu, ...part.menu };
    else if (key === "special") into.special = { ...into.special, ...part.special };
    else Object.assign(into, { [key]: value });
  }
}

type SystemCard = NonNullable<MessageSlots["systemCard"]>;

// Each area's card view answers only for its own events; the first that answers draws.
function chainCards(first: SystemCard | undefined, next: SystemCard): SystemCard {
  if (!first) return next;
  return (message) => first(message) ?? next(message);
}

function addConversationSlots(
  into: ConversationSlots,
  part: ConversationSlots,
  claims: Claims,
  area: string,
): void {
  for (const [key, value] of Object.entries(part) as [keyof ConversationSlots, unknown][]) {
    if (value === undefined) continue;
    if (NAMED_CONVERSATION.has(key)) {
      for (const [name, entry] of Object.entries(value as object)) {
        if (entry === undefined) continue;
        claim(claims, `conversation slot "${key}.${name}"`, area);
        Object.assign(into, { [key]: { ...(into[key] as object), [name]: entry } });
      }
    } else {
      claim(claims, `conversation slot "${key}"`, area);
      Object.assign(into, { [key]: value });
    }
  }
}

function addSidebarSlots(
  into: SidebarSlots,
  part: SidebarSlots,
  claims: Claims,
  area: string,
): void {
  const { entries, ...single } = part;
  for (const [key, value] of Object.entries(single)) {
    if (value === undefined) continue;
    claim(claims, `sidebar slot "${key}"`, area);
    Object.assign(into, { [key]: value });
  }
  for (const [page, hook] of Object.entries(entries ?? {})) {
    claim(claims, `sidebar entry "${page}"`, area);
    into.entries = { ...into.entries, [page]: hook };
  }
}

/**
 * Composes the areas, in their order, with providers placed by `providerOrder` (outermost
 * first). Throws `AreaClash` when two areas claim one name, and an error naming any provider
 * not placed in the order, or placed there but given by no area.
 */
export function composeAreas(
  areas: readonly Area[],
  providerOrder: readonly string[],
): ComposedAreas {
  const out: ComposedAreas = {
    providers: [],
    messageSlots: {},
    liveMessageSlots: [],
    conversationSlots: {},
    settingsPages: [],
    agentSections: [],
    hosts: [],
    pages: {},
    sidePanels: {},
    sidebar: {},
    preload: [],
    idle: [],
    install: [],
  };
  const claims: Claims = new Map();
  const providers = new Map<string, Wrapper>();
  for (const area of areas) {
    claim(claims, `area "${area.name}"`, area.name);
    for (const [name, wrapper] of Object.entries(area.providers ?? {})) {
      claim(claims, `provider "${name}"`, area.name);
      if (!providerOrder.includes(name))
        throw new Error(`Provider "${name}" of area "${area.name}" has no place in the order.`);
      providers.set(name, wrapper);
    }
    const statics = area.messageSlots ?? {};
    for (const c of messageClaims(statics)) claim(claims, `message slot "${c}"`, area.name);
    for (const c of area.liveMessageSlots?.claims ?? [])
      if (!JOINED.has(c as keyof MessageSlots)) claim(claims, `message slot "${c}"`, area.name);
    addMessageSlots(out.messageSlots, statics);
    if (area.liveMessageSlots) out.liveMessageSlots.push(area.liveMessageSlots);
    if (area.conversationSlots)
      addConversationSlots(out.conversationSlots, area.conversationSlots, claims, area.name);
    for (const [key, page] of Object.entries(area.settingsPages ?? {})) {
      claim(claims, `settings page "${key}"`, area.name);
      out.settingsPages.push([key, page]);
    }
    for (const [id, section] of Object.entries(area.agentSections ?? {})) {
      claim(claims, `agent section "${id}"`, area.name);
      out.agentSections.push([id, section]);
    }
    out.hosts.push(...(area.hosts ?? []));
    for (const [page, view] of Object.entries(area.pages ?? {})) {
      claim(claims, `page "${page}"`, area.name);
      Object.assign(out.pages, { [page]: view });
    }
    for (const [kind, view] of Object.entries(area.sidePanels ?? {})) {
      claim(claims, `side panel "${kind}"`, area.name);
      Object.assign(out.sidePanels, { [kind]: view });
    }
    addSidebarSlots(out.sidebar, area.sidebar ?? {}, claims, area.name);
    out.preload.push(...(area.preload ?? []));
    if (area.install) out.install.push(area.install);
  }
  out.idle = lazyParts(out);
  for (const name of providerOrder) {
    const wrapper = providers.get(name);
    if (!wrapper) throw new Error(`Provider "${name}" is in the order but no area gives it.`);
    out.providers.push(wrapper);
  }
  return out;
}

/** Adds what live hooks gave to the static slots; a hook filling what it didn't claim throws. */
export function joinLiveSlots(
  statics: MessageSlots,
  live: readonly LiveMessageSlots[],
  given: readonly MessageSlots[],
): MessageSlots {
  const out: MessageSlots = {};
  addMessageSlots(out, statics);
  given.forEach((part, i) => {
    const allowed = new Set<string>(live[i]?.claims);
    const filled = [...messageClaims(part), ...[...JOINED].filter((k) => part[k] !== undefined)];
    const stray = filled.find((c) => !allowed.has(c));
    if (stray) throw new Error(`A live message slot filled "${stray}" without claiming it.`);
    addMessageSlots(out, part);
  });
  return out;
}

/** The message slots of the composed areas, with the live hooks called in the areas' order. */
export function useComposedMessageSlots(areas: ComposedAreas): MessageSlots {
  // The list is fixed for the program's life, so the hooks run in the same order every render.
  const given = areas.liveMessageSlots.map((live) => live.use());
  return useMemo(
    () => joinLiveSlots(areas.messageSlots, areas.liveMessageSlots, given),
    // Each part is memoised by its hook: the slots change only when one of them does.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [areas, ...given],
  );
}

/** Wraps `children` in the providers, the first outermost. */
export function wrapProviders(providers: readonly Wrapper[], children: ReactNode): ReactNode {
  return providers.reduceRight<ReactNode>(
    (inner, Provider) => <Provider>{inner}</Provider>,
    children,
  );
}

/**
 * A settings page drawn with its own defaults: views that take their own optional props. A
 * lazy view's `preload` is kept.
 */
export function own(View: ComponentType & { preload?: () => Promise<unknown> }): SettingsPage {
  function OwnPage() {
    return <View />;
  }
  return Object.assign(OwnPage, { preload: View.preload });
}

type Lazy = { preload?: Load };

/**
 * The fetches of the lazy parts the areas plug in: settings pages, agent sections and marks,
 * pages, hosts and the sidebar's parts.
 */
function lazyParts(areas: ComposedAreas): Load[] {
  const parts: unknown[] = [
    ...areas.settingsPages.map(([, page]) => page),
    ...areas.agentSections.flatMap(([, section]) => [section.view, section.useMark]),
    ...Object.values(areas.pages),
    ...Object.values(areas.sidePanels),
    ...areas.hosts,
    areas.sidebar.foot,
    areas.sidebar.roomMarker,
    areas.sidebar.memberBadge,
  ];
  return parts.flatMap((part) => {
    const preload = (part as Lazy | undefined)?.preload;
    return preload ? [preload] : [];
  });
}

/** Fetches what the pages of `areas` need, where they are lazy. */
export function preloadSettingsPages(areas: ComposedAreas): Promise<unknown> {
  return Promise.all(
    areas.settingsPages.map(([, page]) =>
      (page as { preload?: () => Promise<unknown> }).preload?.(),
    ),
  );
}
