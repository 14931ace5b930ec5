// The feed commands, one per service ("/linear", "/sentry"…): what a room follows of it.
import { joinAnd } from "../../../agents/abilities/logic";
import { feedsClient, unsubscribeRemoved } from "../../../integrations/feeds/client";
import {
  FEED_SERVICE_INFO,
  scopeShown,
  type FeedServiceInfo,
} from "../../../integrations/feeds/services";
import { roomServiceEvent, sendBus } from "../../../shell/bus";
import { tokenize } from "../../index";
import type { CommandRecord, Outcome, ReadResult, RunnerDeps } from "../../types";
import { command, DONE, fail, ok } from "../shared";
import { feedHelp } from "./help";

export type FeedValue =
  | { action: "help" }
  | { action: "list" }
  | { action: "subscribe" | "unsubscribe"; scope: string; features: string[] };

/** Two more examples per service, beside help, subscribe and list. */
const MORE_EXAMPLES: Record<string, readonly [string, string]> = {
  linear: ["/linear subscribe * projects", "/linear unsubscribe ENG comments"],
  sentry: ["/sentry subscribe api issues alerts", "/sentry unsubscribe web metrics"],
  pagerduty: ["/pagerduty subscribe * incidents", "/pagerduty unsubscribe checkout-api notes"],
  vercel: ["/vercel subscribe web production", "/vercel unsubscribe web previews"],
  jira: ["/jira subscribe * issues", "/jira unsubscribe OPS comments"],
  stripe: ["/stripe subscribe * disputes payouts", "/stripe unsubscribe live subscriptions"],
  bitbucket: [
    "/bitbucket subscribe fernhill/web pulls pipelines",
    "/bitbucket unsubscribe fernhill/web pushes",
  ],
};

export function readFeed(service: FeedServiceInfo, args: string): ReadResult<FeedValue> {
  const { name, example, label } = service;
  const [first, scope, ...more] = tokenize(args);
  const action = first ? first.text.toLowerCase() : "help";
  if (action === "help" || action === "?") return ok({ action: "help" });
  if (action === "list") return ok({ action: "list" });
  if (action !== "subscribe" && action !== "unsubscribe") {
    return fail(`Try /${name} subscribe ${example}, /${name} list, or /${name} help.`);
  }
  if (!scope?.text) return fail(`Which ${service.scope}? /${name} ${action} ${example}`);
  const features: string[] = [];
  for (const word of more) {
    const feature = word.text.toLowerCase().replace(/,$/, "");
    if (!feature) continue;
    if (!service.features.includes(feature)) {
      return fail(`${label} has no ${feature}: choose from ${service.features.join(", ")}.`);
    }
    if (!features.includes(feature)) features.push(feature);
  }
  return ok({ action, scope: scope.text, features });
}

async function runFeed(
  service: FeedServiceInfo,
  value: FeedValue,
  deps: RunnerDeps,
): Promise<Outcome> {
  const { name, label } = service;
  if (value.action === "help") {
    return {
      kind: "result",
      title: `${label} in this room`,
      text: feedHelp(service),
      icon: "code",
    };
  }
  if (!deps.hasFeature("feeds")) {
    return { kind: "error", message: `This server can't follow ${label} yet. It needs updating.` };
  }
  const client = feedsClient(deps.api);
  const roomId = deps.context.roomId;
  if (value.action === "list") {
    const followed = await client.subscriptions(roomId, service.name);
    if (followed.length === 0) {
      deps.toast(
        `This room doesn't follow any ${label} ${service.scope}. /${name} subscribe ${service.example}`,
      );
      return DONE;
    }
    const text = followed
      .map((s) => `${scopeShown(service, s.scope)}: ${s.features.join(", ")}`)
      .join(" · ");
    deps.toast(text, {
      action: { label: "Manage", run: () => sendBus(roomServiceEvent(name), { roomId }) },
    });
    return DONE;
  }
  const body = {
    service: service.name,
    scope: value.scope,
    ...(value.features.length ? { features: value.features } : {}),
  };
  if (value.action === "subscribe") {
    const { subscription } = await client.subscribe(roomId, body);
    const scope = scopeShown(service, subscription?.scope ?? value.scope);
    const features = subscription?.features ?? value.features;
    deps.toast(`This room now follows ${scope} on ${label}: ${joinAnd(features)}.`);
    return DONE;
  }
  const answer = await client.unsubscribe(roomId, body);
  const scope = scopeShown(service, answer.scope || value.scope);
  const left = answer.features ?? [];
  deps.toast(
    left.length && !unsubscribeRemoved(answer)
      ? `This room still follows ${joinAnd(left)} on ${scope}.`
      : `This room no longer follows ${scope}.`,
  );
  return DONE;
}

function feedCommand(service: FeedServiceInfo): CommandRecord {
  const { name, label, example } = service;
  return command<FeedValue>({
    name,
    aliases: [],
    group: "workspace",
    description:
      name === "stripe"
        ? "Follow Stripe in this room"
        : `Follow a ${label} ${service.scope} in this room`,
    args: [
      { name: "subscribe|unsubscribe|list|help", optional: true },
      { name: service.scope, optional: true },
      { name: "features…", optional: true },
    ],
    examples: [
      `/${name} help`,
      `/${name} subscribe ${example}`,
      ...(MORE_EXAMPLES[name] ?? []),
      `/${name} list`,
    ],
    icon: "code",
    places: ["room"],
    read: (args) => readFeed(service, args),
    run: (value, deps) => runFeed(service, value, deps),
  });
}

export const FEED_COMMANDS: Record<string, CommandRecord> = Object.fromEntries(
  FEED_SERVICE_INFO.map((service) => [service.name, feedCommand(service)]),
);
