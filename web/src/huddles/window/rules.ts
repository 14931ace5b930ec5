// The window's layout rules: who gets a tile and in what state, how many columns the grid
// takes, and which shared screens are shown big.
import { firstName } from "../../lib/live/lookups";
import type { BridgeView } from "../extensions";
import type { MediaView, VideoFeed } from "../media/view";
import type { Huddle } from "../types";

export type WindowLayout = "floating" | "expanded" | "own";

/** Columns of the tile grid for `tiles` people and agents. */
export function gridColumns(tiles: number, layout: WindowLayout): number {
  const n = Math.min(Math.max(tiles, 1), 9);
  if (n === 1) return 1;
  if (n <= 4) return layout === "expanded" && n === 3 ? 3 : 2;
  if (layout !== "expanded") return 3;
  return n <= 6 ? 3 : 4;
}

export type TileState = "here" | "joining" | "ringing";

export interface PersonTile {
  /** The media identity: a member id, or a link guest's "guest:" identity. */
  identity: string;
  name: string;
  you: boolean;
  /** "link" for someone in through the link, "member" for a member outside the conversation. */
  guest: "link" | "member" | null;
  /** A link guest's record id, for removing them. */
  webGuestId: string | null;
  state: TileState;
  muted: boolean;
  speaking: boolean;
  camera: VideoFeed | null;
}

function stateOf(identity: string, view: MediaView | null): TileState {
  return view?.phase === "live" && !view.present.includes(identity) ? "joining" : "here";
}

/** The user, the other participants, the link guests, then those rung who aren't in. */
export function peopleTiles(
  huddle: Huddle,
  view: MediaView | null,
  viewerId: string,
  nameOf: (memberId: string) => string,
): PersonTile[] {
  const agents = new Set((huddle.agents ?? []).map((a) => a.agentId));
  const inside = huddle.participants.map((p) => p.memberId).filter((id) => !agents.has(id));
  const seen = new Set<string>();
  const tiles: PersonTile[] = [];
  const add = (tile: Omit<PersonTile, "muted" | "speaking" | "camera">) => {
    if (seen.has(tile.identity)) return;
    seen.add(tile.identity);
    const here = tile.state !== "ringing";
    tiles.push({
      ...tile,
      muted:
        here &&
        (tile.you ? (view?.muted ?? false) : (view?.silent.includes(tile.identity) ?? false)),
      speaking: here && tile.state === "here" && !!view?.speaking.includes(tile.identity),
      camera:
        (here && view?.videos.find((v) => v.source === "camera" && v.memberId === tile.identity)) ||
        null,
    });
  };
  const member = (id: string, state: TileState) =>
    add({
      identity: id,
      name: nameOf(id),
      you: id === viewerId,
      guest: huddle.guests.includes(id) ? "member" : null,
      webGuestId: null,
      state,
    });
  member(viewerId, stateOf(viewerId, view));
  for (const id of inside) member(id, stateOf(id, view));
  for (const guest of huddle.webGuests ?? []) {
    add({
      identity: guest.identity,
      name: guest.name || "Guest",
      you: false,
      guest: "link",
      webGuestId: guest.id,
      state: stateOf(guest.identity, view),
    });
  }
  for (const id of huddle.ringing) if (!inside.includes(id)) member(id, "ringing");
  return tiles;
}

export function personTileLabel(tile: PersonTile): string {
  let label = tile.name;
  if (tile.state !== "here") label += `, ${tile.state}`;
  else if (tile.speaking) label += ", speaking";
  if (tile.muted) label += ", muted";
  return label;
}

export interface AgentTile {
  agentId: string;
  name: string;
  /** "you" or the adder's first name. */
  addedBy: string;
  mine: boolean;
  state: "joining" | "speaking" | "listening";
}

/** The huddle's agents; one is joining until its record and (when it is ours) its bridge are live. */
export function agentTiles(
  huddle: Huddle,
  bridges: readonly Pick<BridgeView, "agentId" | "huddleId" | "status">[],
  view: MediaView | null,
  viewerId: string,
  nameOf: (memberId: string) => string,
): AgentTile[] {
  return (huddle.agents ?? []).map((agent) => {
    const bridge = bridges.find((b) => b.agentId === agent.agentId && b.huddleId === huddle.id);
    const joining = !agent.connected || (!!bridge && bridge.status !== "live");
    const mine = agent.addedBy === viewerId;
    return {
      agentId: agent.agentId,
      name: nameOf(agent.agentId),
      addedBy: mine ? "you" : firstName(nameOf(agent.addedBy)),
      mine,
      state: joining
        ? "joining"
        : view?.speaking.includes(agent.agentId)
          ? "speaking"
          : "listening",
    };
  });
}

export function agentTileLabel(tile: AgentTile): string {
  return `${tile.name}, agent, ${tile.state}, added by ${tile.addedBy}`;
}

/** Screen feed ids in the order first seen: new ones appended, gone ones dropped. */
export function screenOrder(previous: readonly string[], feeds: readonly VideoFeed[]): string[] {
  const now = feeds.filter((f) => f.source === "screen").map((f) => f.sid);
  const kept = previous.filter((sid) => now.includes(sid));
  return [...kept, ...now.filter((sid) => !kept.includes(sid))];
}

export type ScreenMode = { kind: "auto" } | { kind: "all" } | { kind: "one"; sid: string };

/** Which screens are big and which go to the strip. */
export function splitScreens(
  order: readonly string[],
  feeds: readonly VideoFeed[],
  mode: ScreenMode,
): { big: string[]; thumbs: string[] } {
  const screens = order.filter((sid) => feeds.some((f) => f.sid === sid && f.source === "screen"));
  if (screens.length < 2 || mode.kind === "all") return { big: screens, thumbs: [] };
  let pick = mode.kind === "one" && screens.includes(mode.sid) ? mode.sid : null;
  if (!pick) {
    const remote = screens.filter((sid) => !feeds.find((f) => f.sid === sid)?.local);
    pick = remote.at(-1) ?? screens.at(-1)!;
  }
  return { big: [pick], thumbs: screens.filter((sid) => sid !== pick) };
}
