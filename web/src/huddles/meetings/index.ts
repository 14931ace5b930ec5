export {
  MeetingsProvider,
  useMeetings,
  useMeetingsMaybe,
  NO_SCHEDULING,
  type MeetingsValue,
  type MeetingsProviderProps,
} from "./MeetingsProvider";
export { createMeetingsApi, joinMeeting, type MeetingsApi } from "./client";
export { JoinButton } from "./JoinButton";
export { RsvpControl } from "./RsvpControl";
export { PeoplePicker, type MeetingPeoplePickerProps } from "./PeoplePicker";
export * from "./rules";
export { huddleCounts } from "./people";
export type * from "./types";
export * from "./schedule";
export * from "./slots";
export * from "./passed";
export * from "./reminders";
