// The note under a message that was asked by voice: on a call, or in a huddle.
import "./voice.css";
import { useLive, useRoomMessages } from "../../lib/live";
import type { MessageRecord } from "../../messages/types";
import { callRecordOf } from "./surfaces";

interface VoiceMark {
  callId?: string;
  huddleId?: string;
}

/** The note's text, or null for a message not asked by voice. */
export function callNoteText(
  voice: unknown,
  agentOfCall: (callId: string) => string | null,
): string | null {
  if (typeof voice !== "object" || voice === null) return null;
  const mark = voice as VoiceMark;
  if (mark.huddleId) return "Asked in the huddle";
  const agent = mark.callId ? agentOfCall(mark.callId) : null;
  return agent ? `Asked on a call with ${agent}` : "Asked on a call";
}

export function CallNote({ message }: { message: MessageRecord }) {
  const members = useLive((s) => s.members);
  const roomMessages = useRoomMessages(message.roomId);
  const text = callNoteText(message.voice, (callId) => {
    const card = roomMessages?.find((m) => callRecordOf(m.voiceCall)?.id === callId);
    const agentId = card ? callRecordOf(card.voiceCall)?.agentId : null;
    return agentId ? (members.get(agentId)?.displayName ?? null) : null;
  });
  if (!text) return null;
  return <span className="pm-call-note">{text}</span>;
}
