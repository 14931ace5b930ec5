import { isApiError, errorText } from "./errors";

/** Every server feature flag this app knows, with the label lists and notices show, in list order. */
export const FEATURES = [
  { name: "inbox", label: "Activity" },
  { name: "knowledge", label: "Knowledge" },
  { name: "automations", label: "Automations" },
  { name: "apps", label: "Apps" },
  { name: "guidelines", label: "Room guidelines and check-backs" },
  { name: "usage", label: "Usage reports and budgets" },
  { name: "connections", label: "Workspace connections" },
  { name: "files-share", label: "File discussions, versions and public links" },
  { name: "api-tokens", label: "API tokens and the command line" },
  { name: "history-import", label: "Claude Code and Codex history import" },
  { name: "voice", label: "Voice calls with agents" },
  { name: "server-computers", label: "Always-on server computers" },
  { name: "acp", label: "Other agent tools (ACP)" },
  { name: "owner-access", label: "Asking an agent's owner for access" },
  { name: "app-move", label: "Moving apps between conversations" },
  { name: "cross-post", label: "Agents posting in other conversations for you" },
  { name: "room-mention", label: "@room to notify everyone in a conversation" },
  { name: "file-previews", label: "Previews of files in messages" },
  { name: "projects", label: "Projects: members, repositories, rooms and agents" },
  { name: "memory-scopes", label: "Agent memory kept private to whoever it's for" },
  {
    name: "access-policies",
    label: "Letting a teammate start an agent without waiting for approval",
  },
  { name: "backup-approvers", label: "Backup approvers for an agent while its owner is away" },
  { name: "audit", label: "An audit trail of approvals, sharing and access changes" },
  { name: "pause", label: "Pausing an agent, a to-do's agent work, or the whole workspace" },
  { name: "project-tasks", label: "Project tasks with attempts and completion evidence" },
  { name: "work-view", label: "The Work view, and seeing who approves before you ask" },
  {
    name: "execution-profiles",
    label: "Teammates' requests run without your personal setup, or isolated",
  },
  {
    name: "task-worktrees",
    label: "Project tasks get their own working copy, with overlap warnings",
  },
  {
    name: "agent-configs",
    label: "Publish an agent's configuration as versions, and copy one into an agent of your own",
  },
  {
    name: "agent-evals",
    label: "Evaluate an agent's settings before publishing them, with regression checks",
  },
  {
    name: "github",
    label:
      "The workspace's GitHub App, who's who on GitHub, and which repository events may become work",
  },
  {
    name: "run-leases",
    label:
      "Runs kept going through a short disconnect, interrupted outcomes, and deciding what happens to them",
  },
  {
    name: "memory-review",
    label:
      "Reviewing agents' memory, and sharing what an agent learned in a private conversation only when you say so",
  },
  {
    name: "project-context",
    label: "Decisions, conventions and proposals with their commits, and handoffs between attempts",
  },
  {
    name: "agent-ownership",
    label: "Workspace agents with maintainers, handing agents over, and removing people safely",
  },
  { name: "dm-archive", label: "Archiving and deleting group direct messages you started" },
  {
    name: "usage-attribution",
    label:
      "Usage by who asked and whose login paid, with delegated runs, and budgets nobody can overrun together",
  },
  { name: "room-archive", label: "Archiving, deleting and moving rooms" },
  { name: "message-edit", label: "Editing your own messages" },
  {
    name: "message-delete",
    label: "Deleting your own messages, in the first minutes after sending them",
  },
  {
    name: "channel-mention",
    label: "@channel, @all, @everyone and @here to notify everyone, like @room",
  },
  { name: "bots", label: "Relays that post into rooms, with tokens and incoming webhooks" },
  { name: "github-notifications", label: "Rooms following GitHub repositories" },
  {
    name: "github-pull-details",
    label: "A pull request's full description and every changed file's diff, in its details",
  },
  {
    name: "github-sign-in",
    label: "Signing in with GitHub to link your account, from your profile",
  },
  {
    name: "github-repositories",
    label: "Choosing a project's repositories from those the GitHub App reaches",
  },
  {
    name: "github-connect",
    label: "Connecting your GitHub account once, so updates name you and buttons act as you",
  },
  { name: "bitbucket", label: "Bitbucket repositories in rooms: pull requests, pushes and builds" },
  { name: "link-previews", label: "Previews of links in messages" },
  { name: "notes", label: "Notes to self: a private conversation with yourself" },
  { name: "feeds", label: "Rooms following Linear, Sentry, PagerDuty, Vercel, Jira and Stripe" },
  {
    name: "relays",
    label: "Relays: permissions, events, slash commands, and installing in other workspaces",
  },
  { name: "huddles", label: "Huddles: live voice with people in rooms and direct messages" },
  { name: "huddle-agents", label: "Adding an agent to a huddle, to listen and talk by voice" },
  {
    name: "relay-dms",
    label: "Relays anyone can make, direct messages with a relay, and the dm and reply events",
  },
  {
    name: "blocks",
    label:
      "Rich messages: blocks, buttons, forms, polls, checklists, approvals and charts from relays and agents",
  },
  {
    name: "scheduled-huddles",
    label: "Scheduling huddles for a time, with invitations and reminders",
  },
  {
    name: "huddle-links",
    label: "Letting people without an account join a scheduled huddle through its link",
  },
  {
    name: "huddle-notes",
    label:
      "The huddle notetaker: who said what, shared screens, running notes, and agents' corrections and minutes",
  },
  {
    name: "notes-language",
    label: "Choosing the language huddle notes are transcribed in, with the voice provider",
  },
  {
    name: "agent-memory",
    label: "Agents remembering the threads and chats they were in, and Settings \u203a Memory",
  },
  { name: "room-icons", label: "Icons for rooms, picked in Edit room" },
  { name: "room-appearance", label: "More room icons, and a colour for each room" },
  {
    name: "work-one",
    label:
      "One Work: a task's status, what it needs when blocked, start dates, several assignees and a project's own statuses",
  },
  {
    name: "task-refs",
    label: "Task references: a project's key and each task's number in it, like ATL-42",
  },
  {
    name: "git-links",
    label: "A task's branches and pull requests, from its project's repositories",
  },
  {
    name: "task-cards",
    label:
      "Tasks in conversations: their cards, a room's Tasks tab, and buttons that open an app or a task",
  },
  {
    name: "message-actions",
    label:
      "Message actions: Save to knowledge, and relays' entries in a message's More actions menu",
  },
  {
    name: "git-rules",
    label: "A project's rules for Git: where a task moves when a branch or a pull request names it",
  },
] as const;

export type FeatureName = (typeof FEATURES)[number]["name"];

/** A workspace record, or a workspace context that carries the workspace's capabilities. */
export interface FeatureHolder {
  name?: string;
  capabilities?: { features?: readonly string[] | null } | null;
  workspace?: { name?: string } | null;
}

const LABELS = new Map<string, string>(FEATURES.map((f) => [f.name, f.label]));

export function featureLabel(name: string): string {
  return LABELS.get(name) ?? name;
}

export function hasFeature(x: FeatureHolder | null | undefined, name: string): boolean {
  return x?.capabilities?.features?.includes(name) ?? false;
}

/** The flags a workspace's server lacks, in list order. */
export function missingFeatures(
  x: FeatureHolder | null | undefined,
): { name: FeatureName; label: string }[] {
  return FEATURES.filter((f) => !hasFeature(x, f.name));
}

/** A 404 from an operation the server doesn't have yet reads as an out-of-date server. */
export function featureError(
  error: unknown,
  x: FeatureHolder | null | undefined,
  feature: string,
): string {
  if (isApiError(error) && error.status === 404 && !hasFeature(x, feature)) {
    const name = x?.workspace?.name ?? x?.name ?? "This workspace";
    return `This needs a newer Pellmora server (${name}'s is out of date).`;
  }
  return errorText(error);
}
