// The public room listing as the browser shows it.

export interface ListedRoom {
  id: string;
  name: string;
  topic: string;
  memberCount: number;
  joined: boolean;
  /** Passed on to the tile when the server includes them. */
  icon?: unknown;
  color?: unknown;
}

/** Entries of the listing with the fields the browser needs; malformed ones are left out. */
export function listedRooms(answer: unknown): ListedRoom[] {
  if (!Array.isArray(answer)) return [];
  return answer.flatMap((x) => {
    const r = x as Record<string, unknown> | null;
    if (!r || typeof r.id !== "string" || typeof r.name !== "string") return [];
    return [
      {
        id: r.id,
        name: r.name,
        topic: typeof r.topic === "string" ? r.topic : "",
        memberCount: typeof r.memberCount === "number" ? r.memberCount : 0,
        joined: r.joined === true,
        icon: r.icon,
        color: r.color,
      },
    ];
  });
}

/** Rooms whose name or topic holds the query; a leading "#" is ignored. */
export function filterRooms(rooms: readonly ListedRoom[], query: string): ListedRoom[] {
  const q = query.trim().replace(/^#+/, "").toLowerCase();
  if (!q) return [...rooms];
  return rooms.filter((r) => r.name.includes(q) || r.topic.toLowerCase().includes(q));
}

/** "{n} public {rooms} in {workspace}". */
export function browseSubtitle(n: number, workspace: string): string {
  return `${n} public ${n === 1 ? "room" : "rooms"} in ${workspace}`;
}
