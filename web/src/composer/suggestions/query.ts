// What is being typed right before the cursor: an @mention, a #room or an :emoji: query.

export type QueryKind = "mention" | "room" | "emoji";

export interface SuggestionQuery {
  kind: QueryKind;
  /** Lower-cased, without the leading "@", "#" or ":". */
  query: string;
  /** Where the trigger character stands in the text given. */
  index: number;
}

export const LOOK_BACK = 64;

// Each pattern ends at the cursor; the group before the trigger is the character allowed to
// precede it (or the start).
const MENTION = /(^|[^\p{L}\p{N}_@])@([\p{L}\p{N}_-]{0,32})$/u;
const ROOM = /(^|[^\p{L}\p{N}_#&/=?])#([\p{L}\p{N}-]{0,40})$/u;
const EMOJI = /(^|[\s(])(:[\p{L}\p{N}_+-]{2,32})$/u;

/** The query ending at the cursor, looking back at most 64 characters. */
export function findQuery(textBefore: string): SuggestionQuery | null {
  // The longest query is far shorter than the window, so the window's start never stands in
  // for a line start.
  const cut = Math.max(0, textBefore.length - LOOK_BACK);
  const text = textBefore.slice(cut);
  const found = (kind: QueryKind, match: RegExpExecArray, body: string): SuggestionQuery => ({
    kind,
    query: body.toLowerCase(),
    index: cut + match.index + match[1]!.length,
  });
  const mention = MENTION.exec(text);
  if (mention) return found("mention", mention, mention[2]!);
  const room = ROOM.exec(text);
  if (room) return found("room", room, room[2]!);
  const emoji = EMOJI.exec(text);
  if (emoji) return found("emoji", emoji, emoji[2]!.slice(1));
  return null;
}
