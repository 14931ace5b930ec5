// One person in Members: portrait, name and what they do, role, join date and the agents they
// own; the row opens their profile card and its button the row menu.
import { useRef, useState } from "react";
import type { Member } from "../../lib/api/types";
import { defaultLocale, formatWith } from "../../lib/dates";
import { Avatar, Badge, IconButton, Isolate, personAvatar, useCopyText, useToast } from "../../ui";
import { COPY_FAILED_TEXT } from "../../ui/copyFeedback";
import { ROW_ATTRIBUTE } from "../../ui/virtual";
import { MemberMenu } from "./MemberMenu";
import { menuEntries, type MemberCommand, type MenuViewer } from "./members";

export interface MemberRowProps {
  member: Member;
  index: number;
  measure(element: Element | null): void;
  self: boolean;
  showEmail: boolean;
  /** The names of the agents they own. */
  agents: readonly string[];
  viewer: MenuViewer;
  onOpen(anchor: HTMLElement): void;
  onMessage(): void;
  onEditProfile(): void;
  onRole(): void;
  onRemove(): void;
}

const text = (value: unknown) => (typeof value === "string" ? value : "");

function joined(value: unknown): string {
  const at = typeof value === "string" ? new Date(value) : null;
  if (!at || Number.isNaN(at.getTime())) return "—";
  return formatWith(at, defaultLocale(), { day: "numeric", month: "short", year: "numeric" });
}

export function MemberRow(props: MemberRowProps) {
  const { member, self, showEmail, agents } = props;
  const copyText = useCopyText();
  const toast = useToast();
  const row = useRef<HTMLLIElement>(null);
  const more = useRef<HTMLSpanElement>(null);
  const [menu, setMenu] = useState(false);
  const email = showEmail ? text(member.email) : "";
  const title = text(member.title);
  const pronouns = text(member.pronouns);
  const status = member.status?.emoji ?? "";

  const copy = async (value: string, done: string) => {
    if (await copyText(value)) toast(done);
    else toast(COPY_FAILED_TEXT, { tone: "danger" });
  };

  const pick = (command: MemberCommand) => {
    setMenu(false);
    switch (command) {
      case "view":
        if (row.current) props.onOpen(row.current);
        return;
      case "edit-profile":
        return props.onEditProfile();
      case "message":
        return props.onMessage();
      case "copy-handle":
        return void copy(`@${member.handle}`, `Copied @${member.handle}`);
      case "copy-email":
        return void copy(text(member.email), "Email copied");
      case "remove":
        return props.onRemove();
      case "make-owner":
      case "remove-owner":
        return props.onRole();
    }
  };

  return (
    <li
      ref={(el) => {
        row.current = el;
        props.measure(el);
      }}
      {...{ [ROW_ATTRIBUTE]: props.index }}
      className="pm-wsadmin-member"
      data-self={self || undefined}
      onClick={(e) => {
        if ((e.target as Element).closest("[data-row-menu]")) return;
        props.onOpen(e.currentTarget);
      }}
    >
      <button type="button" className="pm-wsadmin-member__who">
        <Avatar {...personAvatar(member)} size={32} />
        <span className="pm-wsadmin-member__text">
          <span className="pm-wsadmin-member__name">
            <Isolate>{member.displayName}</Isolate>
            {status && <span className="pm-wsadmin-member__status">{status}</span>}
            {pronouns && <span className="pm-wsadmin-member__muted">{pronouns}</span>}
            {self && <span className="pm-wsadmin-member__muted">you</span>}
          </span>
          <span className="pm-wsadmin-member__muted">
            {[title, email].filter(Boolean).join(" · ") || `@${member.handle ?? ""}`}
          </span>
        </span>
      </button>
      <span className="pm-wsadmin-member__role">
        {member.role === "owner" ? <Badge>Owner</Badge> : "Member"}
      </span>
      <span className="pm-wsadmin-member__muted">{joined(member.joinedAt)}</span>
      <span className="pm-wsadmin-member__agents" title={agents.join(", ") || undefined}>
        {agents.length || "—"}
      </span>
      <span data-row-menu="" ref={more}>
        <IconButton
          icon="ellipsis"
          size="sm"
          label={`More for ${member.displayName}`}
          aria-haspopup="menu"
          aria-expanded={menu}
          onClick={() => setMenu((open) => !open)}
        />
        {menu && (
          <MemberMenu
            name={member.displayName}
            anchor={more}
            entries={menuEntries(member, props.viewer)}
            onPick={pick}
            onClose={(refocus) => {
              setMenu(false);
              if (refocus) more.current?.querySelector("button")?.focus();
            }}
          />
        )}
      </span>
    </li>
  );
}
