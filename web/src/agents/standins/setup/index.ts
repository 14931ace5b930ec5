// "New stand-in": the set-up flow of the stand-in job.
export { StandInSetup } from "./StandInSetup";
