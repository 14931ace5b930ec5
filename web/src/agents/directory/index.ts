// The agent directory: agents the viewer can use or copy.
export { AgentDirectory } from "./AgentDirectory";
export type { AgentDirectoryProps } from "./AgentDirectory";
