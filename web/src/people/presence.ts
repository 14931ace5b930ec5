export type Presence = "online" | "away" | "offline" | "unknown";

export function usePresenceOf(_memberId: string | null | undefined): Presence {
  return "unknown";
}

export function useOnlineCount(): number | null {
  return null;
}
