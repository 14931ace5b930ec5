// What the memory graph draws: nodes for memories, older versions, the conversations they were
// learned in, people and places, and the links between them. Pure: the tab rebuilds it whenever
// the memories, episodes, people, kinds or layers change.
import type { SimulationNodeDatum } from "d3-force";
import {
  MEMORY_KINDS,
  episodeKind,
  episodeName,
  isExpired,
  memoryKind,
  peopleNamer,
  sourceClass,
  type NamedPerson,
  type Place,
} from "../rules";
import type { Episode, EpisodeKind, MemoryKind, MemoryRecord } from "../types";

export type NodeType = "memory" | "older" | "episode" | "person" | "place";
export type LinkType = "learned" | "saved" | "added" | "about" | "replaced" | "in" | "took";

export interface GraphNode extends SimulationNodeDatum {
  /** The type and the record's id, so ids of different types never collide. */
  id: string;
  type: NodeType;
  /** The memory, episode, member or room id. */
  ref: string;
  radius: number;
  /** What search looks in: a memory's text, a name or a place. */
  label: string;
  /** A place's pill width. */
  width?: number;
  memoryKind?: MemoryKind;
  episodeKind?: EpisodeKind;
  /** Pinned. */
  core?: boolean;
  /** Expired. */
  old?: boolean;
  /** A private place. */
  private?: boolean;
  memory?: MemoryRecord;
  episode?: Episode;
}

export interface GraphLink {
  source: GraphNode;
  target: GraphNode;
  type: LinkType;
}

export interface Neighbour {
  node: GraphNode;
  link: GraphLink;
}

export interface GraphModel {
  /** In keyboard order: memories, older versions, episodes, people, places. */
  nodes: GraphNode[];
  links: GraphLink[];
  byId: Map<string, GraphNode>;
  neighbours: Map<string, Neighbour[]>;
}

export interface GraphLayers {
  conversations: boolean;
  people: boolean;
  places: boolean;
  /** "Replaced and expired". */
  history: boolean;
}

export const DEFAULT_LAYERS: GraphLayers = {
  conversations: true,
  people: true,
  places: true,
  history: false,
};

export interface GraphData {
  /** Memories not replaced (and not being forgotten). */
  live: readonly MemoryRecord[];
  /** Older versions by the id of the live memory that replaced them. */
  replaced: ReadonlyMap<string, readonly MemoryRecord[]>;
  episodes: readonly Episode[];
  /** Members other than the agent and removed ones. */
  people: readonly NamedPerson[];
  agentId: string;
  place(roomId: string | null | undefined, label?: string | null): Place;
  now: Date;
}

export interface GraphFilter {
  kinds: ReadonlySet<MemoryKind>;
  layers: GraphLayers;
}

/** A label's width before it can be measured. */
export const estimateTextWidth = (text: string) => [...text].length * 6.3;

export const memoryRadius = (recallCount: number | null | undefined) =>
  5 + Math.min(9, 1.4 * Math.sqrt(Math.max(0, recallCount ?? 0)));

export const RADIUS = { older: 5, episode: 15, person: 13 } as const;

/** A place's pill: the label, 24 px of padding and 36 px more for the lock of a private one. */
export const placeWidth = (textWidth: number, isPrivate: boolean) =>
  textWidth + 24 + (isPrivate ? 36 : 0);

export const nodeId = (type: NodeType, ref: string) => `${type}:${ref}`;

type NodeFields = Pick<GraphNode, "id" | "type" | "ref" | "radius" | "label"> & Partial<GraphNode>;

/**
 * Every node has the same fields in the same order, whatever its type: the simulation's loops
 * then meet one object shape, which the engine runs several times faster than five.
 */
export function makeNode(f: NodeFields): GraphNode {
  return {
    id: f.id,
    type: f.type,
    ref: f.ref,
    radius: f.radius,
    label: f.label,
    width: f.width,
    memoryKind: f.memoryKind,
    episodeKind: f.episodeKind,
    core: f.core,
    old: f.old,
    private: f.private,
    memory: f.memory,
    episode: f.episode,
    index: 0,
    x: f.x ?? NaN,
    y: f.y ?? NaN,
    vx: NaN,
    vy: NaN,
    fx: null,
    fy: null,
  };
}

/** Live memories by kind as the kind chips count them: expired ones only with the history layer. */
export function graphKindCounts(
  live: readonly MemoryRecord[],
  history: boolean,
  now: Date,
): Record<MemoryKind, number> {
  const counts = Object.fromEntries(MEMORY_KINDS.map((k) => [k, 0])) as Record<MemoryKind, number>;
  for (const m of live) if (history || !isExpired(m, now)) counts[memoryKind(m)]++;
  return counts;
}

export function buildGraph(
  data: GraphData,
  filter: GraphFilter,
  textWidth: (text: string) => number = estimateTextWidth,
): GraphModel {
  const { layers } = filter;
  const memories: GraphNode[] = [];
  const olders: GraphNode[] = [];
  const episodes: GraphNode[] = [];
  const people: GraphNode[] = [];
  const places: GraphNode[] = [];
  const byId = new Map<string, GraphNode>();
  const add = (list: GraphNode[], fields: NodeFields) => {
    const node = makeNode(fields);
    list.push(node);
    byId.set(node.id, node);
    return node;
  };

  const shown = data.live
    .filter((m) => filter.kinds.has(memoryKind(m)))
    .filter((m) => layers.history || !isExpired(m, data.now))
    .sort((a, b) => (b.recallCount ?? 0) - (a.recallCount ?? 0));
  for (const m of shown) {
    add(memories, {
      id: nodeId("memory", m.id),
      type: "memory",
      ref: m.id,
      radius: memoryRadius(m.recallCount),
      label: m.content,
      memoryKind: memoryKind(m),
      core: !!m.pinned,
      old: isExpired(m, data.now),
      memory: m,
    });
  }
  const olderRecords: MemoryRecord[] = [];
  if (layers.history) {
    for (const m of shown) {
      for (const o of data.replaced.get(m.id) ?? []) {
        if (byId.has(nodeId("older", o.id))) continue;
        olderRecords.push(o);
        add(olders, {
          id: nodeId("older", o.id),
          type: "older",
          ref: o.id,
          radius: RADIUS.older,
          label: o.content,
          memoryKind: memoryKind(o),
          memory: o,
        });
      }
    }
  }
  const episodeById = new Map<string, Episode>();
  for (const e of data.episodes) episodeById.set(e.id, e);
  if (layers.conversations) {
    for (const e of data.episodes) {
      if (byId.has(nodeId("episode", e.id))) continue;
      add(episodes, {
        id: nodeId("episode", e.id),
        type: "episode",
        ref: e.id,
        radius: RADIUS.episode,
        label: episodeName(e.name),
        episodeKind: episodeKind(e.kind),
        episode: e,
      });
    }
  }

  const known = new Map(data.people.map((p) => [p.id, p]));
  const person = (id: string | null | undefined): GraphNode | null => {
    if (!layers.people || !id || id === data.agentId) return null;
    const existing = byId.get(nodeId("person", id));
    if (existing) return existing;
    const p = known.get(id);
    if (!p) return null;
    return add(people, {
      id: nodeId("person", id),
      type: "person",
      ref: id,
      radius: RADIUS.person,
      label: p.name,
    });
  };
  const place = (roomId: string | null | undefined, fallback?: string | null): GraphNode | null => {
    if (!layers.places || !roomId) return null;
    const existing = byId.get(nodeId("place", roomId));
    if (existing) return existing;
    const where = data.place(roomId, fallback);
    const width = placeWidth(textWidth(where.label), where.private);
    return add(places, {
      id: nodeId("place", roomId),
      type: "place",
      ref: roomId,
      radius: Math.min(48, width / 2),
      width,
      label: where.label,
      private: where.private,
    });
  };

  const links: GraphLink[] = [];
  const pairs = new Set<string>();
  const link = (
    a: GraphNode | null | undefined,
    b: GraphNode | null | undefined,
    type: LinkType,
  ) => {
    if (!a || !b || a === b) return;
    const key = a.id < b.id ? `${a.id}\n${b.id}` : `${b.id}\n${a.id}`;
    if (pairs.has(key)) return;
    pairs.add(key);
    links.push({ source: a, target: b, type });
  };
  /** A memory's episode node, else (without one drawn) the place it was learned or saved in. */
  const origin = (m: MemoryRecord): GraphNode | null => {
    const from = m.learnedFrom;
    if (from?.id) {
      const drawn = byId.get(nodeId("episode", from.id));
      if (drawn) return drawn;
      const e = episodeById.get(from.id);
      return e?.roomId ? place(e.roomId, e.where) : place(from.roomId, from.where);
    }
    return place(m.roomId);
  };

  const namer = layers.people ? peopleNamer(data.people) : () => [];
  for (const node of memories) {
    const m = node.memory!;
    const source = sourceClass(m);
    if (source === "added") link(node, person(m.addedBy), "added");
    for (const p of namer(m.content)) link(node, person(p.id), "about");
    link(node, origin(m), m.learnedFrom?.id && source === "learned" ? "learned" : "saved");
  }
  for (const o of olderRecords) {
    const node = byId.get(nodeId("older", o.id))!;
    const by = o.supersededBy ?? "";
    link(node, byId.get(nodeId("memory", by)) ?? byId.get(nodeId("older", by)), "replaced");
    link(node, origin(o), "learned");
  }
  for (const node of episodes) {
    const e = node.episode!;
    link(node, place(e.roomId, e.where), "in");
    for (const p of e.people ?? []) link(node, person(p.memberId), "took");
  }

  const neighbours = new Map<string, Neighbour[]>();
  const nodes = [...memories, ...olders, ...episodes, ...people, ...places];
  for (const n of nodes) neighbours.set(n.id, []);
  for (const l of links) {
    neighbours.get(l.source.id)!.push({ node: l.target, link: l });
    neighbours.get(l.target.id)!.push({ node: l.source, link: l });
  }
  return { nodes, links, byId, neighbours };
}

/** Whether search marks a node: its label has the text, or a memory's episode name does. */
export function matchesSearch(node: GraphNode, query: string): boolean {
  const q = query.trim().toLowerCase();
  if (!q) return false;
  if (node.label.toLowerCase().includes(q)) return true;
  const from = node.memory?.learnedFrom?.name;
  return !!from && episodeName(from).toLowerCase().includes(q);
}

/** The node ids and links, so a model with the same shape keeps its layout. */
export function graphShape(model: GraphModel): string {
  return [
    model.nodes.map((n) => n.id).join(" "),
    model.links.map((l) => `${l.source.id}>${l.target.id}`).join(" "),
  ].join("|");
}
