// What a relay's pop-over says about it, by kind: the workspace's GitHub and feed relays have
// their own lines; the others say who made them.
import { FEED_SERVICE_INFO, type FeedServiceInfo } from "../../integrations/feeds/services";
import type { Relay } from "..";

export const GITHUB_RELAY_ABOUT =
  "Posts what happens on GitHub in the rooms that follow a repository.";
export const NO_DESCRIPTION = "No description.";

/** A feed service with its line about its relay, where the table gives one. */
export type FeedRelayInfo = Pick<FeedServiceInfo, "label"> & { name: string; relay?: string };

export interface RelayPopoverTexts {
  about: string;
  /** Who made it, or whose it is; empty when that isn't known. */
  origin: string;
}

export function relayPopoverTexts(
  relay: Relay,
  viewerId: string,
  nameOf: (memberId: string) => string | undefined,
  services: readonly FeedRelayInfo[] = FEED_SERVICE_INFO,
): RelayPopoverTexts {
  const feed = services.find((s) => s.name === relay.kind);
  const github = relay.kind === "github";
  const kindAbout = github ? GITHUB_RELAY_ABOUT : feed?.relay?.trim();
  const about = relay.description?.trim() || kindAbout || NO_DESCRIPTION;
  let origin = "";
  if (relay.fromWorkspace) origin = `Installed from ${relay.fromWorkspace}.`;
  else if (github) origin = "The workspace's GitHub relay.";
  else if (feed) origin = `The workspace's ${feed.label} relay.`;
  else if (relay.createdBy && relay.createdBy === viewerId) origin = "You made it.";
  else if (relay.createdBy) {
    const name = nameOf(relay.createdBy);
    if (name) origin = `Made by ${name}.`;
  }
  return { about, origin };
}
