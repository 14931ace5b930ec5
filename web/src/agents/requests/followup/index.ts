// Check-backs an agent scheduled.
export { FollowupLine, type FollowupLineProps } from "./FollowupLine";
export { dueWhen, followupLine, type Followup } from "./phrases";
