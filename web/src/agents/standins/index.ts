// The stand-in: its job entry, with its set-up flow and its page.
import { PREMADE_ROWS, type PremadeJob } from "../premade";
import { StandInPage } from "./page";
import { StandInSetup } from "./setup";

export const standInJob: PremadeJob = {
  ...PREMADE_ROWS.stand_in,
  Flow: StandInSetup,
  Page: StandInPage,
};
