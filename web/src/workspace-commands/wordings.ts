// How the Commands and Skills pages word their rows, counts and toasts.
import type { CommandAudience, CommandFields, WorkspaceCommand } from "../lib/api/commands";
import type { UploadedSkill, WorkspaceSkill } from "../agents/clients/tools";
import { shortDayLabel } from "../lib/dates";

export const plural = (n: number, one: string, many = `${one}s`) => `${n} ${n === 1 ? one : many}`;

/** A day as it reads inside a sentence: "today", "yesterday", "Mon 3 Mar". */
export function dayInLine(iso: string, now: Date = new Date()): string {
  const label = shortDayLabel(new Date(iso), now);
  return /^(Today|Yesterday|Tomorrow)$/.test(label) ? label.toLowerCase() : label;
}

export interface Names {
  roomName(id: string): string | undefined;
  firstName(id: string): string | undefined;
}

/** Who may use a command, as its row says it. */
export function audiencePhrase(
  command: Pick<WorkspaceCommand, "audience" | "audienceMembers" | "audienceRooms">,
  names: Names,
): string {
  if (command.audience === "rooms") {
    const rooms = command.audienceRooms.flatMap((id) => {
      const name = names.roomName(id);
      return name ? [`#${name}`] : [];
    });
    return rooms.length ? `members of ${rooms.join(", ")}` : "members of chosen rooms";
  }
  if (command.audience === "people") {
    const people = command.audienceMembers.flatMap((id) => {
      const name = names.firstName(id);
      return name ? [name] : [];
    });
    return people.length ? people.join(", ") : "nobody yet";
  }
  return "everyone";
}

/** "Ops · in apps/api · everyone · 3 uses, last today". */
export function commandDetail(
  command: WorkspaceCommand,
  agentName: string,
  names: Names,
  now: Date = new Date(),
): string {
  const uses = plural(command.uses, "use");
  return [
    agentName,
    command.folder ? `in ${command.folder}` : null,
    audiencePhrase(command, names),
    command.lastUsedAt ? `${uses}, last ${dayInLine(command.lastUsedAt, now)}` : uses,
  ]
    .filter(Boolean)
    .join(" · ");
}

export const RUN_STATUS: Readonly<Record<string, string>> = {
  approval: "Waiting for approval",
  queued: "Waiting",
  running: "Running",
  succeeded: "Done",
  failed: "Failed",
  cancelled: "Stopped",
  declined: "Declined",
};

export function catchupToast(agentName: string | null): string {
  return agentName
    ? `/catchup uses ${agentName} unless someone picks their own.`
    : "/catchup asks each person which agent to use.";
}

/** The editor's form, as it is kept while typing. */
export interface CommandForm {
  name: string;
  agentId: string;
  description: string;
  template: string;
  folder: string;
  requiresApproval: boolean;
  enabled: boolean;
  audience: CommandAudience;
  audienceMembers: string[];
  audienceRooms: string[];
}

export function formOf(command: WorkspaceCommand | null, firstAgentId: string): CommandForm {
  if (!command) {
    return {
      name: "",
      agentId: firstAgentId,
      description: "",
      template: "",
      folder: "",
      requiresApproval: false,
      enabled: true,
      audience: "everyone",
      audienceMembers: [],
      audienceRooms: [],
    };
  }
  return fieldsOf(command);
}

/** A command's own fields, as they are saved. */
export function fieldsOf(command: WorkspaceCommand): CommandFields {
  return {
    name: command.name,
    description: command.description,
    template: command.template,
    agentId: command.agentId,
    folder: command.folder,
    requiresApproval: command.requiresApproval,
    enabled: command.enabled,
    audience: command.audience,
    audienceMembers: command.audienceMembers,
    audienceRooms: command.audienceRooms,
  };
}

/** What is sent: the name as checked, texts trimmed, and only the chosen audience's list. */
export function saveBody(form: CommandForm, name: string): CommandFields {
  return {
    name,
    description: form.description.trim(),
    template: form.template.trim(),
    agentId: form.agentId,
    folder: form.folder.trim(),
    requiresApproval: form.requiresApproval,
    enabled: form.enabled,
    audience: form.audience,
    audienceMembers: form.audience === "people" ? form.audienceMembers : [],
    audienceRooms: form.audience === "rooms" ? form.audienceRooms : [],
  };
}

/** "812 B", "14 KB", "2.4 MB". */
export function sizePhrase(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${Math.round(bytes / 1024)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

/** "v3 (3 versions) · 4 files · 14 KB · Mira, today". */
export function skillDetail(
  skill: WorkspaceSkill,
  uploader: string | null,
  now: Date = new Date(),
): string {
  const versions = skill.versions > 1 ? ` (${skill.versions} versions)` : "";
  const by = uploader ? `${uploader}, ` : "";
  return `v${skill.version}${versions} · ${plural(skill.files, "file")} · ${sizePhrase(skill.size)} · ${by}${dayInLine(skill.uploadedAt, now)}`;
}

/** The toast after an upload, judged against the list read before it. */
export function uploadToast(before: readonly WorkspaceSkill[], answer: UploadedSkill): string {
  const known = before.find((s) => s.name === answer.name);
  if (known && known.version === answer.version) {
    return `${answer.name} hasn't changed since v${answer.version}`;
  }
  if (known) {
    return `${answer.name} is now v${answer.version}. Agents with it get it on their next run.`;
  }
  return `${answer.name} is in the workspace. Pick it for an agent in its Tools section.`;
}
