// The Settings tab's rules and phrases, apart from the view so tests call them directly.
import { countOf, nameList } from "../../lib/dates";

const HTTP_SCHEME = /^https?:\/\//i;
const ANY_SCHEME = /^[a-z][a-z0-9+.-]*:\/\//i;

/**
 * An allowed address as typed, as stored: trimmed, "https://" put in front when it has no
 * http(s) scheme, the scheme and host lower-cased (the path keeps its case: servers tell
 * "/V1" from "/v1"), and trailing "/" dropped. Null when it isn't a web address.
 */
export function normaliseAllowed(text: string): string | null {
  let value = text.trim();
  if (!value || /\s/.test(value)) return null;
  if (!HTTP_SCHEME.test(value)) {
    if (ANY_SCHEME.test(value)) return null;
    value = `https://${value}`;
  }
  const at = value.indexOf("://") + 3;
  const rest = value.slice(at);
  const cut = rest.search(/[/?#]/);
  const host = cut < 0 ? rest : rest.slice(0, cut);
  const tail = cut < 0 ? "" : rest.slice(cut);
  if (!host) return null;
  const out = `${value.slice(0, at).toLowerCase()}${host.toLowerCase()}${tail}`.replace(/\/+$/, "");
  try {
    new URL(out);
  } catch {
    return null;
  }
  return out;
}

/** Names up to five, then "and {n} more". */
export function fewNames(names: readonly string[]): string {
  if (names.length <= 5) return nameList(names);
  return `${names.slice(0, 5).join(", ")} and ${names.length - 5} more`;
}

export interface MovePreviewLike {
  to: { id: string; label: string };
  gain: readonly { name: string }[];
  lose: readonly { name: string }[];
  records: number;
  visibilityAfter: string;
  pausesAutomations: number;
}

/** What moving the app would change, one sentence a line. */
export function movePhrases(preview: MovePreviewLike, visibilityNow: string): string[] {
  const out: string[] = [];
  const gain = preview.gain.map((p) => p.name);
  const lose = preview.lose.map((p) => p.name);
  if (gain.length > 0) {
    const records = preview.records > 0 ? ` (${countOf(preview.records, "record")})` : "";
    out.push(`${fewNames(gain)} will be able to open it and see its data${records}.`);
  } else {
    out.push("No one new will be able to open it.");
  }
  if (lose.length > 0) out.push(`${fewNames(lose)} won't any more.`);
  if (visibilityNow === "workspace" && preview.visibilityAfter !== "workspace") {
    out.push(
      `It's shared with the whole workspace now; in ${preview.to.label} only the people there will see it.`,
    );
  }
  const n = preview.pausesAutomations;
  if (n > 0) {
    out.push(
      `${n} ${n === 1 ? "automation" : "automations"} in other rooms ${n === 1 ? "reads" : "read"} its records and will pause.`,
    );
  }
  return out;
}

/** How a conversation reads in the move list. */
export function moveLabel(c: {
  kind: "room" | "agent" | "other";
  name: string;
  private?: boolean;
}): string {
  if (c.kind === "room") return `#${c.name}${c.private ? " (private)" : ""}`;
  if (c.kind === "agent") return `Private chat · ${c.name}`;
  return c.name;
}
