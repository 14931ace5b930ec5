// What Settings › Huddles says about the media server and about privacy.
import type { HuddleSettings } from "../types";

export type DiagramState = "on" | "off" | "warn";

export function diagramState(on: boolean, settings: HuddleSettings | null): DiagramState {
  if (settings && (!settings.serverReady || !settings.reachable)) return "warn";
  return on ? "on" : "off";
}

export function diagramCaption(
  on: boolean,
  settings: HuddleSettings | null,
  recordsNotes: boolean,
): string {
  if (settings && !settings.serverReady) return "This server isn't set up for huddles yet.";
  if (settings && !settings.reachable) return "Huddles are on, but the media server didn't answer.";
  if (!on) return "Huddles are off.";
  return recordsNotes
    ? "Huddles are on. Nothing is recorded unless someone turns on notes."
    : "Huddles are on. Nothing is recorded.";
}

/** The media server's address without its ws or wss scheme. */
export function serverLabel(url: string | null | undefined): string {
  return url ? url.replace(/^wss?:\/\//i, "") : "LiveKit, on this server";
}

/** The privacy note: notes and agents change what leaves the huddle. */
export function privacyNote(recordsNotes: boolean): [string, string] {
  return recordsNotes
    ? [
        "Audio goes between the apps and this server's media server (LiveKit) and isn't recorded. When someone turns on notes, one person's app has each voice transcribed by the workspace's voice service, and pictures of shared screens go to this server.",
        "Agents can be added to a huddle: an agent hears everyone in it until it's removed or whoever added it leaves.",
      ]
    : [
        "Audio goes between the apps and this server's media server (LiveKit). It doesn't pass through Pellmora, and nothing is recorded or transcribed.",
        "Agents aren't in huddles. They see the huddle's card and its chat, as in any conversation.",
      ];
}
