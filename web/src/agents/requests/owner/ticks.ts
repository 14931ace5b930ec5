// The decision card's check boxes: what starts ticked and what Allow sends.
import { checkRule } from "../../permissionRules";
import type { OwnerAccess } from "./types";

export interface Ticks {
  /** Per folder: the folder itself, and "Can change files" (asked folders only). */
  folders: { on: boolean; edit: boolean }[];
  commands: boolean[];
  web: boolean[];
}

/** Whether a command rule may be allowed at all; a refused one is never ticked nor sent. */
export function commandRefusal(rule: string): string | null {
  const verdict = checkRule(rule);
  return verdict.ok ? null : verdict.reason;
}

/** Everything asked starts ticked, except commands the rule check refuses. */
export function initialTicks(access: OwnerAccess): Ticks {
  return {
    folders: access.folders.map((f) => ({ on: true, edit: f.edit })),
    commands: access.commands.map((rule) => commandRefusal(rule) === null),
    web: access.web.map(() => true),
  };
}

/** The access Allow sends: the ticked items, a folder's `edit` only when asked and ticked. */
export function tickedAccess(access: OwnerAccess, ticks: Ticks): OwnerAccess {
  return {
    folders: access.folders.flatMap((f, i) => {
      const tick = ticks.folders[i];
      return tick?.on ? [{ path: f.path, edit: f.edit && tick.edit }] : [];
    }),
    commands: access.commands.filter(
      (rule, i) => ticks.commands[i] === true && commandRefusal(rule) === null,
    ),
    web: access.web.filter((_, i) => ticks.web[i] === true),
  };
}

export function nothingTicked(access: OwnerAccess, ticks: Ticks): boolean {
  const sent = tickedAccess(access, ticks);
  return sent.folders.length + sent.commands.length + sent.web.length === 0;
}
