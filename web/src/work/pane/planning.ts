// Pure rules of the task pane: planners' turn prompts, the kept plan steps, weekly repetition
// days and the suggested branch name.
import { toggleWeekday, validDays } from "../todos/parts/repeat";

const TURN_PROMPT = /^@\S+ Round \d+ of \d+: your turn\.$/;

/** The room's own "@scout Round 2 of 7: your turn." line: nothing a person needs to read. */
export const isTurnPrompt = (body: string): boolean => TURN_PROMPT.test(body.trim());

/** The planners' messages without the turn prompts. */
export const exchangeShown = <T extends { body: string }>(messages: readonly T[]): T[] =>
  messages.filter((m) => !isTurnPrompt(m.body));

/** The kept step indexes, ascending; undefined when every step is kept. */
export function keptSteps(kept: readonly boolean[]): number[] | undefined {
  const indexes = kept.flatMap((keep, i) => (keep ? [i] : []));
  return indexes.length === kept.length ? undefined : indexes;
}

export { toggleWeekday };

/** Days a weekly repetition starts with: those already chosen, else the due date's weekday. */
export function weeklyDays(chosen: readonly number[] | null | undefined, due: Date): number[] {
  const days = validDays(chosen ?? []);
  return days.length > 0 ? days : [due.getDay()];
}

const BRANCH_WORDS = 6;
const BRANCH_MAX = 80;

/** "atl-42-fix-the-deploy-script-now": the ref, then up to six plain words of the title. */
export function branchName(ref: string, title: string): string {
  const words = title
    .normalize("NFD")
    .replace(/\p{M}/gu, "")
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, " ")
    .trim()
    .split(" ")
    .filter(Boolean)
    .slice(0, BRANCH_WORDS);
  return [ref.toLowerCase(), ...words]
    .filter(Boolean)
    .join("-")
    .slice(0, BRANCH_MAX)
    .replace(/-+$/, "");
}
