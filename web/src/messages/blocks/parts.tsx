// Small pieces the blocks share: Markdown texts, member chips and pills.
import { useMemo } from "react";
import { MarkdownSurface, renderBody } from "../../lib/markdown";
import { Avatar, personAvatar } from "../../ui";
import { useBlocksEnv } from "./env";
import { toneOf } from "./logic";

export const str = (value: unknown): string =>
  typeof value === "string" ? value : typeof value === "number" ? String(value) : "";

/** Markdown through the one renderer; its links open with the system opener. */
export function Md({ text, className }: { text: unknown; className?: string }) {
  const source = str(text);
  const html = useMemo(() => renderBody(source), [source]);
  if (!source) return null;
  return <MarkdownSurface html={html} className={className} />;
}

/** A member's portrait and name; `unknown` when the member isn't known. */
export function MemberChip({ id, unknown = "Someone" }: { id: unknown; unknown?: string }) {
  const env = useBlocksEnv();
  const member = env.member(str(id));
  const name = member ? (member.id === env.viewer.memberId ? "You" : member.displayName) : unknown;
  return (
    <span className="pm-blocks__chip">
      <Avatar
        {...personAvatar(member, name)}
        kind={member?.kind === "agent" ? "agent" : "human"}
        size={18}
      />
      <span className="pm-blocks__chip-name">{member ? member.displayName : unknown}</span>
    </span>
  );
}

export function Pill({ tone, children }: { tone: unknown; children: React.ReactNode }) {
  return (
    <span className="pm-blocks__pill" data-tone={toneOf(tone)}>
      {children}
    </span>
  );
}

export function listOf<T = Record<string, unknown>>(value: unknown): T[] {
  return Array.isArray(value) ? (value.filter((v) => v !== null && v !== undefined) as T[]) : [];
}
