// The line under a status reporter's header.

export interface ReporterStatusFacts {
  /** Whether it answers; null until the record or the list entry is known. */
  enabled: boolean | null;
  /** A run is going. */
  running: boolean;
  hasComputer: boolean;
  /** Its computer's name, when known. */
  computer: string | null;
  online: boolean;
  /** The owner's first name for someone else's reporter; null for the viewer's own. */
  owner: string | null;
  /** Whether the viewer may ask it, when the reporters list has its entry. */
  canAsk: boolean | null;
}

/** "Switched off · Status reporter", "Ready · Status reporter · Mira's · You can ask it"… */
export function reporterStatusLine(f: ReporterStatusFacts): string {
  const parts = [
    f.enabled === false
      ? "Switched off"
      : f.running
        ? "Looking now"
        : f.hasComputer && f.online
          ? "Ready"
          : f.hasComputer
            ? `${f.computer ?? "Its computer"} is offline: answers from its last look`
            : "No computer",
    "Status reporter",
  ];
  if (f.owner) {
    parts.push(`${f.owner}'s`);
    if (f.canAsk !== null) {
      parts.push(f.canAsk ? "You can ask it" : "Only people its owner chose can ask it");
    }
  }
  return parts.join(" · ");
}
