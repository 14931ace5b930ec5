// An agent's Activity section: run figures, recent runs and check-backs.
export { ActivitySection } from "./ActivitySection";
export { useAgentActivity, activityStoreOf, statsOf, type AgentActivity } from "./store";
export { useActivityMark } from "./mark";
