// "Who can edit it": a wiki page or one its keeper and workspace owners edit.
import type { ChoiceOption } from "../../ui";

export const EVERYONE_EDITS = "Everyone who can see it";

/** The choices, naming the keeper: "you" for the viewer, none when workspace owners keep it. */
export function policyChoices(keeper: string | null): ChoiceOption[] {
  return [
    {
      id: "members",
      label: EVERYONE_EDITS,
      detail: "Like a wiki: anyone may fix what's out of date.",
    },
    {
      id: "owners",
      label: keeper ? `Only ${keeper} and workspace owners` : "Only workspace owners",
      detail: "Others read it; agents still propose edits for approval.",
    },
  ];
}
