// App icon values: a glyph id, optionally ":" and a tone (written only when it differs from the
// glyph's default), or an emoji read as the nearest glyph.
import { AVATAR_COLORS, type AvatarColor } from "../../ui/avatar/hashes";

export type Tone = AvatarColor;

/** The tones in the picker's order. */
export const TONES: readonly Tone[] = [
  "slate",
  "pine",
  "plum",
  "heather",
  "clay",
  "ochre",
  "olive",
  "stone",
];

export const GLYPHS = [
  { id: "dashboard", label: "Dashboard", tone: "slate" },
  { id: "checklist", label: "Checklist", tone: "pine" },
  { id: "chart", label: "Chart", tone: "slate" },
  { id: "table", label: "Table", tone: "stone" },
  { id: "calendar", label: "Calendar", tone: "plum" },
  { id: "kanban", label: "Board", tone: "heather" },
  { id: "form", label: "Form", tone: "ochre" },
  { id: "map", label: "Map", tone: "olive" },
  { id: "money", label: "Money", tone: "pine" },
  { id: "people", label: "People", tone: "clay" },
  { id: "docs", label: "Docs", tone: "stone" },
  { id: "rocket", label: "Launch", tone: "clay" },
  { id: "bug", label: "Bugs", tone: "plum" },
  { id: "inbox", label: "Inbox", tone: "slate" },
  { id: "clock", label: "Clock", tone: "ochre" },
  { id: "sparkle", label: "Sparkle", tone: "heather" },
] as const satisfies readonly { id: string; label: string; tone: Tone }[];

export type GlyphId = (typeof GLYPHS)[number]["id"];

const GLYPH_BY_ID = new Map<string, (typeof GLYPHS)[number]>(GLYPHS.map((g) => [g.id, g]));
const TONE_SET = new Set<string>(AVATAR_COLORS);

export function toneLabel(tone: Tone): string {
  return tone.charAt(0).toUpperCase() + tone.slice(1);
}

const VS16 = /\uFE0F/g;

// Emoji as typed by agents, keyed without the variation selector so both spellings match.
const EMOJI: Record<string, GlyphId> = {};
function emoji(glyph: GlyphId, list: string): void {
  for (const e of list.split(" ")) EMOJI[e.replace(VS16, "")] = glyph;
}
emoji("chart", "📊 📈 📉");
emoji("checklist", "✅ ☑️ ✔️ 📋 🗒️");
emoji("calendar", "📅 📆 🗓️");
emoji("money", "💰 💵 💸 💳 🏦 🪙");
emoji("people", "👥 👤 🧑‍🤝‍🧑 🧑🤝🧑 🙋 🤝");
emoji("docs", "📄 📝 📃 📑 📚 📖 📓 📒");
emoji("rocket", "🚀 🛫");
emoji("bug", "🐛 🐞 🪲");
emoji("inbox", "📥 📬 📨 📩 ✉️ 📧");
emoji("clock", "⏰ ⏱️ ⏲️ 🕒 🕐 ⌛ ⏳");
emoji("sparkle", "✨ ⭐ 🌟 💡 🎉");
emoji("map", "🗺️ 🧭 📍 🌍 🌎 🌏");
emoji("table", "🗂️ 📇 🧾 🗃️");
emoji("kanban", "🧩 🪧");
emoji("form", "📮 ✍️ 🖊️");

export interface ParsedIcon {
  glyph: GlyphId;
  tone: Tone;
}

export function defaultTone(glyph: GlyphId): Tone {
  return GLYPH_BY_ID.get(glyph)!.tone;
}

/** The glyph and tone an icon value shows; anything unknown is the dashboard. */
export function parseIcon(value: string | null | undefined): ParsedIcon {
  const text = (value ?? "").trim();
  const [id = "", tone, ...rest] = text.split(":");
  const glyph = GLYPH_BY_ID.get(id);
  if (glyph && rest.length === 0) {
    if (tone === undefined || !TONE_SET.has(tone)) return { glyph: glyph.id, tone: glyph.tone };
    return { glyph: glyph.id, tone: tone as Tone };
  }
  const fromEmoji = EMOJI[text.replace(VS16, "")] ?? "dashboard";
  return { glyph: fromEmoji, tone: defaultTone(fromEmoji) };
}

/** The stored value: the tone only when it isn't the glyph's own. */
export function iconValue({ glyph, tone }: ParsedIcon): string {
  return tone === defaultTone(glyph) ? glyph : `${glyph}:${tone}`;
}

export function glyphLabel(glyph: GlyphId): string {
  return GLYPH_BY_ID.get(glyph)!.label;
}
