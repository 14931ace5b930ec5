// "/github": which repositories a room follows, with what and how.
import { joinAnd } from "../../../agents/abilities/logic";
import { isApiError } from "../../../lib/api/errors";
import {
  GITHUB_FEATURES,
  githubClient,
  type GithubOptions,
  type WorkflowMode,
} from "../../../integrations/github/client";
import { sendBus } from "../../../shell/bus";
import type { Outcome, ReadResult, RunnerDeps } from "../../types";
import { command, DONE, errorText, fail, ok } from "../shared";
import { GITHUB_HELP } from "./help";
import { commaList, rawWords, unquote } from "./words";

export type GithubValue =
  | { action: "help" }
  | { action: "list" }
  | { action: "subscribe"; repository: string; features: string[]; options: GithubOptions }
  /** No repository: every repository of the room. */
  | { action: "unsubscribe"; repository: string | null; features: string[] };

const TRY =
  "Try /github subscribe owner/repo, /github list, or /github help for everything it does.";
const REPOSITORY = /^[A-Za-z0-9-]{1,39}\/[A-Za-z0-9._-]{1,100}$/;
const WEB_ADDRESS = /^(?:https?:\/\/)?(?:www\.)?github\.com\//i;

/** "owner/repo" from what was typed or pasted, or null when it isn't one. */
export function repositoryOf(typed: string): string | null {
  let repository = typed.trim().replace(WEB_ADDRESS, "");
  for (;;) {
    const next = repository.replace(/\/+$/, "").replace(/\.git$/, "");
    if (next === repository) break;
    repository = next;
  }
  return REPOSITORY.test(repository) ? repository : null;
}

const WORKFLOW_MODES: readonly WorkflowMode[] = ["all", "changes", "failures"];
const ON = ["on", "yes", "true"];
const OFF = ["off", "no", "false"];

/** Sets an option from its value; answers an error sentence, or null. */
type OptionReader = (value: string, options: GithubOptions) => string | null;

/** On or off as a switch word: true, false, or null when it's neither. */
function switchOf(value: string): boolean | null {
  const word = unquote(value).toLowerCase();
  if (ON.includes(word)) return true;
  if (OFF.includes(word)) return false;
  return null;
}

const OPTIONS: Record<string, OptionReader> = {
  branches: (value, options) => {
    const branches = commaList(value);
    const onlyDefault = branches.length === 1 && branches[0]!.toLowerCase() === "default";
    options.branches = onlyDefault ? [] : branches;
    return null;
  },
  labels: (value, options) => {
    options.labels = commaList(value);
    return null;
  },
  workflows: (value, options) => {
    const mode = unquote(value).toLowerCase();
    if (!WORKFLOW_MODES.includes(mode as WorkflowMode)) {
      return "workflows: is all (every run), failures, or changes (failures and the fix after).";
    }
    options.workflowMode = mode as WorkflowMode;
    return null;
  },
  workflow: (value, options) => {
    options.workflowNames = commaList(value);
    return null;
  },
  on: (value, options) => {
    options.workflowEvents = commaList(value);
    return null;
  },
  drafts: (value, options) => {
    const on = switchOf(value);
    if (on === null) {
      return "drafts: is on (hear about draft pull requests) or off (only once they're ready).";
    }
    options.skipDrafts = !on;
    return null;
  },
  bots: (value, options) => {
    const on = switchOf(value);
    if (on === null) return "bots: is on, or off to skip Dependabot, Renovate and other bots.";
    options.skipBots = !on;
    return null;
  },
  people: (value, options) => {
    const who = unquote(value).toLowerCase();
    if (who !== "workspace" && who !== "everyone") {
      return "people: is everyone, or workspace for only people linked to this workspace.";
    }
    options.onlyMembers = who === "workspace";
    return null;
  },
};

/** Naming runs to hear about means following workflows. */
const WORKFLOW_OPTIONS = ["workflows", "workflow", "on"];
const OPTION = /^([A-Za-z]+):/;

const notFollowable = (word: string) =>
  `“${word}” isn't something to follow. Choose from ${GITHUB_FEATURES.join(", ")}.`;

export function readGithub(args: string): ReadResult<GithubValue> {
  const [first, second, ...more] = rawWords(args);
  const action = first === undefined ? "help" : unquote(first).toLowerCase();
  if (action === "help" || action === "?") return ok({ action: "help" });
  const listAfterSubscribe =
    action === "subscribe" && !!second && unquote(second).toLowerCase() === "list";
  if (action === "list" || listAfterSubscribe) return ok({ action: "list" });
  if (action !== "subscribe" && action !== "unsubscribe") return fail(TRY);
  if (action === "unsubscribe" && second === undefined) {
    return ok({ action, repository: null, features: [] });
  }
  const repository = second === undefined ? null : repositoryOf(unquote(second));
  if (!repository) return fail(`Which repository? /github ${action} owner/repo`);

  const named = new Set<string>();
  const options: GithubOptions = {};
  for (const word of more) {
    const key = OPTION.exec(word);
    const reader = action === "subscribe" && key ? OPTIONS[key[1]!.toLowerCase()] : undefined;
    if (key && reader) {
      const problem = reader(word.slice(key[0].length), options);
      if (problem) return fail(problem);
      if (WORKFLOW_OPTIONS.includes(key[1]!.toLowerCase())) named.add("workflows");
      continue;
    }
    const typed = unquote(word).replace(/,$/, "");
    const feature = typed.toLowerCase();
    if (!feature) continue;
    if (!(GITHUB_FEATURES as readonly string[]).includes(feature))
      return fail(notFollowable(typed));
    named.add(feature);
  }
  const features = GITHUB_FEATURES.filter((f) => named.has(f));
  return action === "subscribe"
    ? ok({ action, repository, features, options })
    : ok({ action, repository, features });
}

const featureList = (features: readonly string[]) => features.join(", ");

const manage = (deps: RunnerDeps) => ({
  label: "Manage",
  run: () => sendBus("pellmora:room-github", { roomId: deps.context.roomId }),
});

async function list(deps: RunnerDeps): Promise<Outcome> {
  const subscriptions = await githubClient(deps.api).subscriptions(deps.context.roomId);
  if (subscriptions.length === 0) {
    deps.toast("This room doesn't follow any repository. /github subscribe owner/repo");
    return DONE;
  }
  const text = subscriptions.map((s) => `${s.repository}: ${featureList(s.features)}`).join(" · ");
  deps.toast(text, { action: manage(deps) });
  return DONE;
}

/** One unsubscribe per followed repository, each stopping all of it. */
async function unsubscribeAll(deps: RunnerDeps): Promise<Outcome> {
  const client = githubClient(deps.api);
  const roomId = deps.context.roomId;
  const followed = await client.subscriptions(roomId);
  if (followed.length === 0) {
    deps.toast("This room doesn't follow any repository.");
    return DONE;
  }
  const stopped: string[] = [];
  for (const { repository } of followed) {
    try {
      await client.unsubscribe(roomId, { repository });
    } catch (error) {
      // Someone else stopped it meanwhile: it's stopped all the same.
      if (!(isApiError(error) && error.status === 404)) {
        if (stopped.length === 0) throw error;
        return {
          kind: "error",
          message: `This room no longer follows ${joinAnd(stopped)}, but it still follows ${repository}: ${errorText(error)}`,
        };
      }
    }
    stopped.push(repository);
  }
  deps.toast(`This room no longer follows ${joinAnd(stopped)}.`);
  return DONE;
}

async function runGithub(value: GithubValue, deps: RunnerDeps): Promise<Outcome> {
  if (value.action === "help") {
    return { kind: "result", title: "GitHub in this room", text: GITHUB_HELP, icon: "code" };
  }
  if (!deps.hasFeature("github-notifications")) {
    return {
      kind: "error",
      message: "This server can't follow GitHub repositories yet. It needs updating.",
    };
  }
  const roomId = deps.context.roomId;
  switch (value.action) {
    case "list":
      return list(deps);
    case "subscribe": {
      const { repository, features, options } = value;
      const answer = await githubClient(deps.api).subscribe(roomId, {
        action: "subscribe",
        repository,
        features,
        ...options,
      });
      const now = answer.subscription ?? { repository, features };
      deps.toast(`This room now follows ${now.repository}: ${joinAnd(now.features)}.`);
      return DONE;
    }
    case "unsubscribe": {
      if (value.repository === null) return unsubscribeAll(deps);
      const { repository, features } = value;
      const answer = await githubClient(deps.api).unsubscribe(roomId, {
        repository,
        ...(features.length ? { features } : {}),
      });
      const name = answer.repository || repository;
      const left = answer.features ?? [];
      deps.toast(
        left.length && !answer.removed
          ? `This room still follows ${joinAnd(left)} on ${name}.`
          : `This room no longer follows ${name}.`,
      );
      return DONE;
    }
  }
}

export const GITHUB_COMMAND = command<GithubValue>({
  name: "github",
  aliases: [],
  group: "workspace",
  description: "Follow a GitHub repository in this room",
  args: [
    { name: "subscribe|unsubscribe|list|help", optional: true },
    { name: "owner/repo", optional: true },
    { name: "features…", optional: true },
  ],
  examples: [
    "/github help",
    "/github subscribe fernhill/atlas",
    "/github subscribe fernhill/atlas reviews workflows",
    "/github subscribe fernhill/atlas workflows:all workflow:CI,Deploy on:push",
    "/github subscribe fernhill/atlas branches:main,release/*",
    "/github subscribe fernhill/atlas labels:bug,-wip drafts:off bots:off",
    "/github subscribe fernhill/atlas people:workspace",
    "/github unsubscribe fernhill/atlas commits",
    "/github list",
  ],
  icon: "code",
  places: ["room"],
  read: readGithub,
  run: runGithub,
});
