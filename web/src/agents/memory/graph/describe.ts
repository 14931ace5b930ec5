// What the memory graph says about its nodes: accessible names, tooltips, the canvas's label,
// how two nodes relate, and the overview beside the canvas. Pure: names come in as functions.
import { countOf } from "../../../lib/dates";
import {
  episodeKindInfo,
  kindInfo,
  memoryDate,
  memorySpan,
  personRole,
  sourceClass,
  type Place,
} from "../rules";
import type { Episode, HiddenCounts, MemoryRecord } from "../types";
import { hiddenCount, withHiddenReasons } from "../view/phrases";
import type { GraphModel, GraphNode, Neighbour, NodeType } from "./model";

export interface GraphNames {
  agentName: string;
  ownerName: string;
  viewerId: string;
  /** A member's name. */
  name(id: string | null | undefined): string;
  place(roomId: string | null | undefined, label?: string | null): Place;
  now: Date;
}

const memoriesOf = (n: number) => countOf(n, "memory", "memories");
const peopleOf = (n: number) => countOf(n, "person", "people");
const connectionsOf = (n: number) => countOf(n, "connection");

/** At most `max` characters, then "…". */
export function cut(text: string, max: number): string {
  const chars = [...text];
  return chars.length > max ? `${chars.slice(0, max).join("").trimEnd()}…` : text;
}

/** What a person node says under it: "You" for the viewer. */
export function personLabel(node: GraphNode, names: GraphNames): string {
  return node.ref === names.viewerId ? "You" : node.label;
}

function episodeTitle(node: GraphNode): string {
  return `${episodeKindInfo(node.episodeKind).label} “${node.label}”`;
}

export function nodeName(node: GraphNode): string {
  switch (node.type) {
    case "memory":
      return `${kindInfo(node.memoryKind).label}${node.core ? ", core" : ""}: ${node.label}`;
    case "older":
      return `Older version, replaced: ${node.label}`;
    case "episode":
      return episodeTitle(node);
    case "person":
      return node.label;
    case "place":
      return `${node.label}${node.private ? ", private" : ""}`;
  }
}

/** The tooltip's lines: what it is, then a quieter line about it. */
export function tooltipLines(
  node: GraphNode,
  model: GraphModel,
  names: GraphNames,
): [string, string] {
  const links = model.neighbours.get(node.id)?.length ?? 0;
  switch (node.type) {
    case "memory": {
      const m = node.memory!;
      const recalls = m.recallCount ?? 0;
      const recalled =
        recalls > 0 ? ` · recalled ${countOf(recalls, "time")}` : " · not recalled yet";
      const detail = `${kindInfo(node.memoryKind).label}${node.core ? " · core" : ""}${recalled}${node.old ? " · expired" : ""}`;
      return [node.label, detail];
    }
    case "older":
      return [
        node.label,
        `Replaced ${memoryDate(node.memory!.supersededAt, names.now)}. No run gets it.`,
      ];
    case "episode": {
      const e = node.episode!;
      const known = e.roomId || e.where;
      const detail = known
        ? `${names.place(e.roomId, e.where).label} · ${memorySpan(e.startedAt, e.lastActivityAt, names.now)}`
        : connectionsOf(links);
      return [episodeTitle(node), detail];
    }
    case "person":
      return [node.label, connectionsOf(links)];
    case "place":
      return [node.label, `${node.private ? "Private" : "Room"} · ${connectionsOf(links)}`];
  }
}

export interface DrawnCounts {
  memories: number;
  conversations: number;
  people: number;
  places: number;
}

export function drawnCounts(model: GraphModel): DrawnCounts {
  const count = (type: NodeType) => model.nodes.filter((n) => n.type === type).length;
  return {
    memories: count("memory"),
    conversations: count("episode"),
    people: count("person"),
    places: count("place"),
  };
}

/** The canvas's own accessible name; older versions are not counted. */
export function canvasLabel(model: GraphModel, agentName: string): string {
  const c = drawnCounts(model);
  return (
    `${agentName}'s memory as a graph: ${memoriesOf(c.memories)}, ` +
    `${countOf(c.conversations, "conversation")}, ${peopleOf(c.people)}, ${countOf(c.places, "place")}. ` +
    "Arrow keys step through it; Enter shows what something connects to."
  );
}

// ---- A selected node ----

const capitalised = (text: string) => (text ? text[0]!.toUpperCase() + text.slice(1) : text);

/** How `neighbour` relates to the selected node `from`. */
export function relation(from: GraphNode, neighbour: Neighbour, agentName: string): string {
  const { link, node: other } = neighbour;
  switch (link.type) {
    case "replaced":
      // The link runs from the older version to what replaced it.
      return link.source === from ? "What replaced it" : "An older version";
    case "learned":
      if (other.type === "older") return "Learned here, since replaced";
      if (other.type === "memory") return "Learned here";
      return "Where it was learned";
    case "saved":
      return other.type === "memory" || other.type === "older"
        ? `Saved here by ${agentName}`
        : `Saved there by ${agentName}`;
    case "added":
      return other.type === "person" ? "Added it" : "Added by them";
    case "about":
      return other.type === "person" ? "It names them" : "Names them";
    case "in":
      return other.type === "place" ? "Where it happened" : "Happened here";
    case "took": {
      const episode = from.type === "episode" ? from : other;
      const person = from.type === "person" ? from : other;
      const role = episode.episode?.people?.find((p) => p.memberId === person.ref)?.role;
      return role ? capitalised(personRole(role)) : "Took part";
    }
  }
}

export interface ConnectionGroup {
  title: "Memories" | "Older versions" | "Conversations" | "People" | "Places";
  items: { node: GraphNode; relation: string }[];
}

const GROUPS: readonly [NodeType, ConnectionGroup["title"]][] = [
  ["memory", "Memories"],
  ["older", "Older versions"],
  ["episode", "Conversations"],
  ["person", "People"],
  ["place", "Places"],
];

export function connectionGroups(
  node: GraphNode,
  model: GraphModel,
  agentName: string,
): ConnectionGroup[] {
  const all = model.neighbours.get(node.id) ?? [];
  return GROUPS.map(([type, title]) => ({
    title,
    items: all
      .filter((n) => n.node.type === type)
      .map((n) => ({ node: n.node, relation: relation(node, n, agentName) })),
  })).filter((g) => g.items.length > 0);
}

export function noConnectionsText(node: GraphNode): string {
  return node.memory && sourceClass(node.memory) === "migration"
    ? "It has no source to show: it was kept from before memory was kept per person. Check it in the list."
    : "Nothing drawn connects to it. Turn on Conversations, People or Places to see more.";
}

// ---- The overview ----

export interface Overview {
  counts: DrawnCounts;
  /** The episode with the most linked memories. */
  learnedMost: { node: GraphNode; memories: number } | null;
  /** The person with the most links, other than the viewer. */
  mostConnected: { node: GraphNode; links: number } | null;
  /** "From private places", or null when no drawn memory is from one. */
  fromPrivate: string | null;
  /** Up to six memories without a link, each with why. */
  noSource: { node: GraphNode; reason: string }[];
  /** Memories the viewer can't see, or null. */
  hidden: string | null;
}

export function hiddenDrawn(hidden: HiddenCounts | undefined, ownerName: string): string | null {
  const total = hiddenCount(hidden);
  if (!hidden || !total) return null;
  const head =
    total === 1
      ? "1 memory you can't see isn't drawn"
      : `${total} memories you can't see aren't drawn`;
  return withHiddenReasons(head, hidden, ownerName);
}

function unlinkedReason(node: GraphNode, agentName: string): string {
  switch (sourceClass(node.memory!)) {
    case "migration":
      return "Kept from before memory was kept per person";
    case "added":
      return "Added, not tied to a conversation";
    case "saved":
      return node.memory!.learnedFrom?.id || node.memory!.roomId
        ? "Its source isn't drawn"
        : `Saved by ${agentName}, not tied to a conversation`;
    case "learned":
      return "Its source isn't drawn";
  }
}

/** The place a memory was learned or saved in. */
function memoryPlace(node: GraphNode, names: GraphNames): Place | null {
  const m = node.memory!;
  const roomId = m.learnedFrom?.roomId ?? m.roomId;
  if (!roomId && !m.learnedFrom?.where) return null;
  return names.place(roomId, m.learnedFrom?.where);
}

export function overview(
  model: GraphModel,
  names: GraphNames,
  hidden: HiddenCounts | undefined,
): Overview {
  const memories = model.nodes.filter((n) => n.type === "memory");
  let learnedMost: Overview["learnedMost"] = null;
  let mostConnected: Overview["mostConnected"] = null;
  for (const node of model.nodes) {
    const around = model.neighbours.get(node.id) ?? [];
    if (node.type === "episode") {
      const count = around.filter((n) => n.node.type === "memory").length;
      if (count > 0 && count > (learnedMost?.memories ?? 0))
        learnedMost = { node, memories: count };
    } else if (node.type === "person" && node.ref !== names.viewerId) {
      if (around.length > 0 && around.length > (mostConnected?.links ?? 0)) {
        mostConnected = { node, links: around.length };
      }
    }
  }
  const privateCount = memories.filter((n) => memoryPlace(n, names)?.private).length;
  const fromPrivate = privateCount
    ? privateCount === 1
      ? "1 memory. You see it because you can read where it came from."
      : `${privateCount} memories. You see them because you can read where they came from.`
    : null;
  const noSource = memories
    .filter((n) => !(model.neighbours.get(n.id) ?? []).length)
    .slice(0, 6)
    .map((node) => ({ node, reason: unlinkedReason(node, names.agentName) }));
  return {
    counts: drawnCounts(model),
    learnedMost,
    mostConnected,
    fromPrivate,
    noSource,
    hidden: hiddenDrawn(hidden, names.ownerName),
  };
}

export const memoriesCount = memoriesOf;
export const peopleCount = peopleOf;

/** "In {n} conversation(s) with {agent} · {n} memory/memories naming them or from them". */
export function personFacts(
  personId: string,
  episodes: readonly Episode[],
  memories: readonly MemoryRecord[],
  names: (content: string) => readonly { id: string }[],
  agentName: string,
): string {
  const inEpisodes = episodes.filter((e) => e.people?.some((p) => p.memberId === personId)).length;
  const about = memories.filter(
    (m) => m.addedBy === personId || names(m.content).some((p) => p.id === personId),
  ).length;
  return `In ${countOf(inEpisodes, "conversation")} with ${agentName} · ${memoriesOf(about)} naming them or from them`;
}
