// Joins a meeting's huddle, or shows the window when it is the user's current huddle.
import { Button, type ButtonProps } from "../../ui";
import { useHuddlesMaybe } from "../provider";
import type { Meeting } from "./types";

export interface JoinButtonProps {
  meeting: Meeting;
  size?: ButtonProps["size"];
}

export function JoinButton({ meeting, size = "sm" }: JoinButtonProps) {
  const huddles = useHuddlesMaybe();
  if (!huddles?.available) return null;
  const liveId = meeting.huddleId && huddles.live.has(meeting.huddleId) ? meeting.huddleId : null;
  if (liveId && huddles.current?.id === liveId) {
    return (
      <Button size={size} variant="secondary" icon="headphones" onClick={huddles.showWindow}>
        Open
      </Button>
    );
  }
  if (!huddles.supported) {
    return (
      <Button size={size} variant="secondary" disabled>
        Join on your phone
      </Button>
    );
  }
  return (
    <Button
      size={size}
      icon="headphones"
      disabled={huddles.busy}
      onClick={() => void huddles.joinMeeting(meeting.id, meeting.roomId)}
    >
      Join
    </Button>
  );
}
