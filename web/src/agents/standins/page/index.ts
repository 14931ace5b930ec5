// The stand-in's page in the agent settings frame.
export { StandInPage } from "./StandInPage";
export { standInStatusLine, timesNotice } from "./status";
