// What the voice service's data channel says, read into a few plain shapes, and the three
// kinds of event the page ever sends back.

export type VoiceEvent =
  | { kind: "session" }
  | { kind: "callerSpeaking"; itemId: string }
  | { kind: "silence" }
  | { kind: "callerWords"; itemId: string; delta: string }
  | { kind: "callerSaid"; itemId: string; transcript: string }
  | { kind: "agentTurn"; itemId: string }
  | { kind: "agentWords"; itemId: string; delta: string }
  | { kind: "agentSaid"; itemId: string; transcript: string }
  | { kind: "toolCall"; callId: string; name: string; args: Record<string, unknown> }
  | { kind: "toolCalls"; calls: { callId: string; name: string; args: Record<string, unknown> }[] }
  | { kind: "responseActive" }
  | { kind: "agentSpeaking" }
  | { kind: "error"; message: string };

type Raw = Record<string, unknown>;

const isRecord = (v: unknown): v is Raw => typeof v === "object" && v !== null && !Array.isArray(v);
/** A missing string field reads as "". */
export const field = (v: Raw, key: string): string =>
  typeof v[key] === "string" ? (v[key] as string) : "";

/** Tool arguments: an object as it is, JSON text parsed ("" is {}), anything else {}. */
export function toolArgs(value: unknown): Record<string, unknown> {
  if (isRecord(value)) return value;
  if (typeof value !== "string") return {};
  if (!value.trim()) return {};
  try {
    const parsed: unknown = JSON.parse(value);
    return isRecord(parsed) ? parsed : {};
  } catch {
    return {};
  }
}

export const SERVICE_ERROR = "The voice service reported an error.";

/** The error event's text: its error's message, else its code, else a plain sentence. */
export function errorText(event: Raw): string {
  const error = isRecord(event.error) ? event.error : {};
  return field(error, "message") || field(error, "code") || SERVICE_ERROR;
}

/** One channel message read; null for everything the call doesn't use. */
export function readVoiceEvent(event: unknown): VoiceEvent | null {
  if (!isRecord(event)) return null;
  const itemId = field(event, "item_id");
  switch (field(event, "type")) {
    case "session.created":
      return { kind: "session" };
    case "input_audio_buffer.speech_started":
      return { kind: "callerSpeaking", itemId };
    case "input_audio_buffer.speech_stopped":
    case "output_audio_buffer.stopped":
    case "output_audio_buffer.cleared":
      return { kind: "silence" };
    case "conversation.item.input_audio_transcription.delta":
      return { kind: "callerWords", itemId, delta: field(event, "delta") };
    case "conversation.item.input_audio_transcription.completed":
      return { kind: "callerSaid", itemId, transcript: field(event, "transcript") };
    case "response.output_item.added": {
      const item = isRecord(event.item) ? event.item : {};
      const id = field(item, "id");
      if (field(item, "type") !== "message" || field(item, "role") !== "assistant" || !id)
        return null;
      return { kind: "agentTurn", itemId: id };
    }
    case "response.output_audio_transcript.delta":
    case "response.audio_transcript.delta":
      return { kind: "agentWords", itemId, delta: field(event, "delta") };
    case "response.output_audio_transcript.done":
    case "response.audio_transcript.done":
      return { kind: "agentSaid", itemId, transcript: field(event, "transcript") };
    case "response.function_call_arguments.done":
      return {
        kind: "toolCall",
        callId: field(event, "call_id"),
        name: field(event, "name"),
        args: toolArgs(event.arguments),
      };
    case "response.created":
      return { kind: "responseActive" };
    case "response.done": {
      const response = isRecord(event.response) ? event.response : {};
      const output = Array.isArray(response.output) ? response.output : [];
      const calls = output
        .filter(isRecord)
        .filter(
          (o) => field(o, "type") === "function_call" && field(o, "call_id") && field(o, "name"),
        )
        .map((o) => ({
          callId: field(o, "call_id"),
          name: field(o, "name"),
          args: toolArgs(o.arguments),
        }));
      return { kind: "toolCalls", calls };
    }
    case "output_audio_buffer.started":
      return { kind: "agentSpeaking" };
    case "error":
      return { kind: "error", message: errorText(event) };
    default:
      return null;
  }
}

/** A tool's answer: text goes as it is, anything else as JSON text. */
export function toolAnswerEvent(callId: string, output: unknown): Raw {
  return {
    type: "conversation.item.create",
    item: {
      type: "function_call_output",
      call_id: callId,
      output: typeof output === "string" ? output : JSON.stringify(output),
    },
  };
}

export function systemMessageEvent(text: string): Raw {
  return {
    type: "conversation.item.create",
    item: { type: "message", role: "system", content: [{ type: "input_text", text }] },
  };
}

export const RESPONSE_EVENT: Readonly<Raw> = { type: "response.create" };
