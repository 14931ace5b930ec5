export interface ZoneEntry {
  zone: string;
  label: string;
}

export function localZone(): string {
  return Intl.DateTimeFormat().resolvedOptions().timeZone || "UTC";
}

export function timeLine(_zone: string, _now: Date = new Date()): string | null {
  return null;
}

export function zoneLabel(zone: string): string {
  return zone;
}

export function zoneList(_current: string, _now: Date = new Date()): ZoneEntry[] {
  return [];
}
