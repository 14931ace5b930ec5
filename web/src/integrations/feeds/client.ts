// The feeds client: the workspace's sources of Linear, Sentry, PagerDuty, Vercel, Jira, Stripe
// and Bitbucket, what each room follows of them, and a member's own Bitbucket account. The
// Connections panel, the room-details tab and the feed commands all go through it.
import { useMemo } from "react";
import type { Api } from "../../lib/api/client";
import { query, seg } from "../../lib/api/request";
import { useWorkspace } from "../../lib/live";
import type { FeedService } from "./services";

export type { FeedService };

export interface FeedRoom {
  roomId: string;
  roomName: string;
  scope: string;
}

/** One service's source: how the workspace is connected to it. */
export interface FeedSource {
  service: FeedService | (string & {});
  /** Connected. */
  ready: boolean;
  /** Posts in rooms. */
  enabled: boolean;
  secretSet: boolean;
  /** "pellmora" when this server made the secret, else the service's name. */
  secretFrom?: string;
  /** The URL's last characters. */
  urlHint?: string | null;
  /** Only in the answer that made it. */
  webhookUrl?: string;
  /** Only in the answer that made it, when the server makes the secret. */
  signingSecret?: string;
  lastDeliveryAt: string | null;
  /** Why the last event was turned away. */
  lastError: string | null;
  /** The service can reach this server. */
  reachable: boolean;
  rooms: FeedRoom[];
  /** A token is set. */
  buttons: boolean;
  tokenHint?: string | null;
  /** Bitbucket: people can sign in with their own account. */
  signIn?: boolean;
  oauthKey?: string | null;
  signInCallbackUrl?: string | null;
  /** Bitbucket: whose connected account the relay uses. */
  relayAccount?: string | null;
}

export { emptySource } from "./source";

/** One change of a source; each sends exactly one of these. */
export type FeedUpdate =
  | { secret: string }
  | { token: string }
  | { enabled: boolean }
  | { oauthKey: string; oauthSecret: string }
  | { oauthKey: null }
  | { relayAccount: "me" | null };

/** A member's own Bitbucket account. */
export interface BitbucketMe {
  account: { nickname: string } | null;
  /** The workspace lets people sign in. */
  signIn: boolean;
  actsAsSelf: boolean;
}

export interface FeedSubscription {
  id?: string;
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
  removed?: boolean;
  /** What's left of the subscription; null once it is gone. */
  subscription?: FeedSubscription | null;
  subscriptions?: FeedSubscription[];
}

/** Whether an unsubscribe answer took the whole subscription away. */
export function unsubscribeRemoved(answer: FeedUnsubscribed): boolean {
  return answer.removed === true || answer.subscription === null;
}

export type FeedsClient = ReturnType<typeof feedsClient>;

export function feedsClient(api: Pick<Api, "call">) {
  const feeds = (roomId: string) => `/api/rooms/${seg(roomId)}/feeds`;
  const source = (service: string) => `/api/workspace/feeds/${seg(service)}`;
  const me = "/api/me/bitbucket";
  return {
    /** One source per service the server knows; the others are `emptySource`. */
    sources: () =>
      api
        .call<{ sources?: FeedSource[] } | FeedSource[]>("GET", "/api/workspace/feeds")
        .then((answer) => (Array.isArray(answer) ? answer : (answer.sources ?? []))),
    /** A new URL, and a secret when the server makes it: shown in this answer only. */
    makeUrl: (service: FeedService) => api.call<FeedSource>("POST", `${source(service)}/url`, {}),
    update: (service: FeedService, change: FeedUpdate) =>
      api.call<FeedSource>("PUT", source(service), change),
    remove: (service: FeedService) => api.call<FeedSource>("DELETE", source(service)),
    bitbucketMe: () => api.call<BitbucketMe>("GET", me),
    bitbucketSignIn: (act: boolean) => api.call<{ url: string }>("POST", `${me}/sign-in`, { act }),
    bitbucketStopActing: () => api.call<unknown>("DELETE", `${me}/act`),
    bitbucketUnlink: () => api.call<unknown>("DELETE", me),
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
