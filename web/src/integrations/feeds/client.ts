// The feeds client of a room: what it follows of Linear, Sentry, PagerDuty, Vercel, Jira, Stripe
// and Bitbucket. The room-details tab and the feed commands read and change them through it.
import { useMemo } from "react";
import type { Api } from "../../lib/api/client";
import { query, seg } from "../../lib/api/request";
import { useWorkspace } from "../../lib/live";
import type { FeedService } from "./services";

export type { FeedService };

export interface FeedSubscription {
  service: FeedService | (string & {});
  /** As it was first typed; "*" for every one. */
  scope: string;
  features: string[];
  createdBy?: string;
  createdAt?: string;
}

export interface FeedBody {
  service: FeedService;
  scope: string;
  /** Subscribing without any follows every feature; unsubscribing without any stops it. */
  features?: string[];
}

export interface FeedUnsubscribed {
  service: string;
  scope: string;
  /** What's still followed; empty once the scope is stopped. */
  features: string[];
  removed: boolean;
  subscriptions?: FeedSubscription[];
}

export type FeedsClient = ReturnType<typeof feedsClient>;

export function feedsClient(api: Pick<Api, "call">) {
  const feeds = (roomId: string) => `/api/rooms/${seg(roomId)}/feeds`;
  return {
    /** The room's subscriptions, of one service when named. */
    subscriptions: (roomId: string, service?: FeedService) =>
      api
        .call<{ subscriptions?: FeedSubscription[] }>("GET", feeds(roomId) + query({ service }))
        .then((answer) => {
          const all = answer.subscriptions ?? [];
          return service ? all.filter((s) => s.service === service) : all;
        }),
    subscribe: (roomId: string, body: FeedBody) =>
      api.call<{ subscription: FeedSubscription; subscriptions?: FeedSubscription[] }>(
        "POST",
        feeds(roomId),
        body,
      ),
    unsubscribe: (roomId: string, body: FeedBody) =>
      api.call<FeedUnsubscribed>("POST", `${feeds(roomId)}/unsubscribe`, body),
  };
}

/** The feeds client of the current account and workspace. */
export function useFeedsClient(): FeedsClient {
  const { api } = useWorkspace();
  return useMemo(() => feedsClient(api), [api]);
}
