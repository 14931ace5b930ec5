// A huddle's notes as the server keeps them: the lines the note-taker's app hears, the stills
// of shared screens, the agents' suggested corrections and the written body. The stand-in
// writes nothing by itself: tests write the body through the controls.
import { HttpError, field, text } from "./http.ts";
import { isRec, nowIso } from "./named.ts";

export interface NoteLine {
  id: number;
  kind: "speech" | "screen";
  /** Member id or guest identity. */
  speaker: string;
  speakerName: string;
  text: string;
  startedAt: string;
  endedAt: string | null;
  /** The app's own id of the line (link and item), so a batch sent twice is kept once. */
  postedId: string | null;
}

export interface Suggestion {
  id: string;
  lineId: number | null;
  agentId: string;
  status: "open" | "accepted" | "dismissed";
  correction: string;
  why: string | null;
  about: string | null;
  createdAt: string;
  decidedAt: string | null;
  decidedBy: string | null;
}

export interface Still {
  by: string;
  at: string;
  chars: number;
  width: number | null;
  height: number | null;
}

export interface Notebook {
  lines: NoteLine[];
  suggestions: Suggestion[];
  body: string;
  writtenAt: string | null;
  stills: Still[];
}

export const newNotebook = (): Notebook => ({
  lines: [],
  suggestions: [],
  body: "",
  writtenAt: null,
  stills: [],
});

export const NOTES_PAGE = 100;
export const LINES_PER_POST = 50;
const TEXT_MAX = 4_000;
const ID_MAX = 200;
const STILL_MAX_CHARS = 1_900_000;
const CORRECTION_MAX = 2_000;
const JPEG_PREFIX = "data:image/jpeg;base64,";

/** A page of lines after the given id, with the body and every suggestion. */
export function readPage(n: Notebook, after: number) {
  const rest = n.lines.filter((l) => l.id > after);
  return {
    body: n.body,
    writtenAt: n.writtenAt,
    suggestions: n.suggestions.map((s) => ({ ...s })),
    lines: rest.slice(0, NOTES_PAGE).map(({ id, kind, speakerName, text, startedAt }) => ({
      id,
      kind,
      speakerName,
      text,
      startedAt,
    })),
    more: rest.length > NOTES_PAGE,
  };
}

/** "after" as given in a query: lines after that id (0 for none or nonsense). */
export function afterOf(value: string | null): number {
  const n = Math.floor(Number(value ?? 0));
  return Number.isFinite(n) && n > 0 ? n : 0;
}

const isoOr = (value: unknown, fallback: string) =>
  typeof value === "string" && !Number.isNaN(Date.parse(value)) ? value : fallback;

/** Keeps posted lines; blank ones and ones already kept (same posted id) are skipped. */
export function takeLines(
  n: Notebook,
  given: unknown,
  nameOf: (speaker: string) => string,
): number {
  if (!Array.isArray(given)) throw new HttpError(400, "lines is a list.");
  if (given.length > LINES_PER_POST) {
    throw new HttpError(400, `Send at most ${LINES_PER_POST} lines at a time.`);
  }
  const now = nowIso();
  const fresh: NoteLine[] = [];
  for (const line of given) {
    if (!isRec(line) || typeof line.text !== "string") {
      throw new HttpError(400, "Each line has a text.");
    }
    const said = line.text.replace(/\s+/g, " ").trim().slice(0, TEXT_MAX);
    const postedId = typeof line.id === "string" && line.id ? line.id.slice(0, ID_MAX) : null;
    if (!said) continue;
    if (postedId && [...n.lines, ...fresh].some((l) => l.postedId === postedId)) continue;
    const speaker = typeof line.speaker === "string" ? line.speaker : "";
    const startedAt = isoOr(line.startedAt, now);
    fresh.push({
      id: n.lines.length + fresh.length + 1,
      kind: "speech",
      speaker,
      speakerName: nameOf(speaker),
      text: said,
      startedAt,
      endedAt: isoOr(line.endedAt, startedAt),
      postedId,
    });
  }
  n.lines.push(...fresh);
  return fresh.length;
}

/** Width and height from a JPEG's frame header, when it has one. */
export function jpegSize(data: Buffer): { width: number; height: number } | null {
  if (data[0] !== 0xff || data[1] !== 0xd8) return null;
  let at = 2;
  while (at + 9 < data.length) {
    if (data[at] !== 0xff) return null;
    const marker = data[at + 1]!;
    const length = data.readUInt16BE(at + 2);
    // Start-of-frame markers, except the ones that aren't (DHT, JPG, DAC).
    if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker)) {
      return { height: data.readUInt16BE(at + 5), width: data.readUInt16BE(at + 7) };
    }
    at += 2 + length;
  }
  return null;
}

/** A still of a shared screen becomes a "screen" line of its sharer. */
export function addStill(n: Notebook, image: unknown, by: string, name: string): Still {
  if (typeof image !== "string" || !image.startsWith(JPEG_PREFIX)) {
    throw new HttpError(400, "Send the still as a JPEG data URL.");
  }
  if (image.length > STILL_MAX_CHARS) throw new HttpError(413, "That still is too big.");
  const size = jpegSize(Buffer.from(image.slice(JPEG_PREFIX.length), "base64"));
  if (!size) throw new HttpError(400, "That still isn't a JPEG picture.");
  const at = nowIso();
  const still: Still = { by, at, chars: image.length, ...size };
  n.stills.push(still);
  n.lines.push({
    id: n.lines.length + 1,
    kind: "screen",
    speaker: by,
    speakerName: name,
    text: `A still of ${name}'s screen (${size.width} × ${size.height}).`,
    startedAt: at,
    endedAt: at,
    postedId: null,
  });
  return still;
}

/** An agent's correction: of a line (by its number), or about something it names. */
export function suggest(n: Notebook, id: string, agentId: string, body: unknown): Suggestion {
  const correction = text(body, "correction").trim();
  if (!correction) throw new HttpError(400, "Say what the correction is.");
  if (correction.length > CORRECTION_MAX) {
    throw new HttpError(400, `A correction is up to ${CORRECTION_MAX} characters.`);
  }
  const given = field(body, "line");
  let lineId: number | null = null;
  if (given !== undefined && given !== null) {
    lineId = Math.floor(Number(given));
    if (!n.lines.some((l) => l.id === lineId)) {
      throw new HttpError(404, `There's no line ${String(given)} in the notes.`);
    }
  }
  const about = text(body, "about").trim() || null;
  if (lineId === null && !about) {
    throw new HttpError(400, "Say which line the correction is for, or what it's about.");
  }
  const suggestion: Suggestion = {
    id,
    lineId,
    agentId,
    status: "open",
    correction,
    why: text(body, "why").trim() || null,
    about,
    createdAt: nowIso(),
    decidedAt: null,
    decidedBy: null,
  };
  n.suggestions.push(suggestion);
  return suggestion;
}

export function decide(n: Notebook, id: string | undefined, status: unknown, by: string) {
  if (status !== "accepted" && status !== "dismissed") {
    throw new HttpError(400, "status is accepted or dismissed.");
  }
  const s = n.suggestions.find((x) => x.id === id);
  if (!s) throw new HttpError(404, "That suggestion isn't here.");
  if (s.status !== "open") throw new HttpError(409, `That correction was already ${s.status}.`);
  s.status = status;
  s.decidedAt = nowIso();
  s.decidedBy = by;
  return { ...s };
}

/** The notes as the stand-in writes them when a test gives no body: who said what. */
export function plainBody(n: Notebook): string {
  return n.lines.map((l) => `- **${l.speakerName}**: ${l.text}`).join("\n");
}
