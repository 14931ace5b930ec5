// What a room's feature toggles and follow answers do to its list of subscriptions.
import {
  unsubscribeRemoved,
  type FeedBody,
  type FeedSubscription,
  type FeedUnsubscribed,
} from "../client";
import { scopeShown, type FeedService, type FeedServiceInfo } from "../services";

/** What turning one feature on or off asks for; the last one left can't be turned off. */
export type FeatureToggle =
  { kind: "refuse"; text: string } | { kind: "subscribe" | "unsubscribe"; body: FeedBody };

export function toggleFeature(
  service: FeedServiceInfo,
  sub: FeedSubscription,
  feature: string,
): FeatureToggle {
  const on = sub.features.includes(feature);
  const body = { service: service.name, scope: sub.scope, features: [feature] };
  if (!on) return { kind: "subscribe", body };
  if (sub.features.length <= 1) {
    return {
      kind: "refuse",
      text: `Follow at least one thing here, or unfollow the ${service.scope}.`,
    };
  }
  return { kind: "unsubscribe", body };
}

/** The subscription left after an unsubscribe; null once it was removed. */
export function afterUnsubscribe(
  sub: FeedSubscription,
  answer: FeedUnsubscribed,
): FeedSubscription | null {
  if (unsubscribeRemoved(answer)) return null;
  return answer.subscription ?? { ...sub, features: answer.features };
}

const sameFollow = (a: FeedSubscription, b: FeedSubscription) =>
  a.id && b.id
    ? a.id === b.id
    : a.service === b.service && a.scope.toLowerCase() === b.scope.toLowerCase();

/** The list with `sub` replaced by `next` (added when new), or dropped when `next` is null. */
export function replaceFollow(
  list: readonly FeedSubscription[],
  sub: FeedSubscription,
  next: FeedSubscription | null,
): FeedSubscription[] {
  const at = list.findIndex((x) => sameFollow(x, sub));
  if (next === null) return list.filter((_, i) => i !== at);
  if (at < 0) return [...list, next];
  return list.map((x, i) => (i === at ? next : x));
}

/** A subscription's name in its row: "*" reads "Linear: every team". */
export function followName(service: FeedServiceInfo, scope: string): string {
  return scope === "*" ? `${service.label}: ${service.every}` : scopeShown(service, scope);
}

/** How many subscriptions the room has of each service. */
export function countsByService(list: readonly FeedSubscription[]): Map<FeedService, number> {
  const counts = new Map<FeedService, number>();
  for (const sub of list) {
    counts.set(sub.service as FeedService, (counts.get(sub.service as FeedService) ?? 0) + 1);
  }
  return counts;
}
