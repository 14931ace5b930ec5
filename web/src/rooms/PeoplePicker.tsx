// Check rows of people (and agents) to add, with a search field over them.
import { useId, useState } from "react";
import { AgentMark, Avatar, TextInput, personAvatar } from "../ui";
import type { Member } from "../lib/live";

export interface PeoplePickerProps {
  candidates: readonly Member[];
  chosen: ReadonlySet<string>;
  onToggle: (id: string) => void;
  placeholder: string;
  /** Shown when there is nobody to pick at all. */
  emptyText: string;
  /** Shown when the query matches nobody. */
  noMatch: (query: string) => string;
  /** Rows listed group by group, a member in the first that takes it; labels show when two have rows. */
  groups?: readonly { label: string; has: (m: Member) => boolean }[];
  /** A row that can't be ticked (or unticked) now. */
  disabled?: (m: Member) => boolean;
  /** A short note beside the name. */
  note?: (m: Member) => string | null;
}

function grouped(shown: readonly Member[], groups: PeoplePickerProps["groups"]) {
  if (!groups) return [{ label: null, members: shown }];
  const left = new Set(shown);
  const parts = groups.map(({ label, has }) => {
    const members = [...left].filter(has);
    for (const m of members) left.delete(m);
    return { label, members };
  });
  const filled = parts.filter((p) => p.members.length > 0);
  return filled.length > 1 ? filled : [{ label: null, members: shown }];
}

/** Matches a query (without a leading "@") against name and handle, ignoring case. */
export function matchesMember(m: Member, query: string): boolean {
  const q = query.trim().toLowerCase().replace(/^@/, "");
  if (!q) return true;
  return m.displayName.toLowerCase().includes(q) || !!m.handle?.toLowerCase().includes(q);
}

export function PeoplePicker(props: PeoplePickerProps) {
  const [query, setQuery] = useState("");
  const listId = useId();
  const shown = props.candidates.filter((m) => matchesMember(m, query));
  return (
    <div className="pm-room-picker">
      {props.candidates.length > 0 && (
        <TextInput
          type="search"
          value={query}
          placeholder={props.placeholder}
          aria-label={props.placeholder}
          aria-controls={listId}
          onChange={(e) => setQuery(e.target.value)}
        />
      )}
      <div id={listId}>
        {grouped(shown, props.groups).map((group) => (
          <ul
            key={group.label ?? ""}
            className="pm-room-picker__list"
            aria-label={group.label ?? undefined}
          >
            {group.label && <li className="pm-room-picker__group">{group.label}</li>}
            {group.members.map((m) => {
              const note = props.note?.(m);
              return (
                <li key={m.id}>
                  <label className="pm-room-picker__row">
                    <input
                      type="checkbox"
                      checked={props.chosen.has(m.id)}
                      disabled={props.disabled?.(m)}
                      onChange={() => props.onToggle(m.id)}
                    />
                    <Avatar
                      {...personAvatar(m)}
                      kind={m.kind === "agent" ? "agent" : "human"}
                      size={24}
                    />
                    <span className="pm-room-picker__name">{m.displayName}</span>
                    {m.kind === "agent" && <AgentMark size={12} title="AI agent" />}
                    {m.handle && <span className="pm-room-picker__handle">@{m.handle}</span>}
                    {note && <span className="pm-room-picker__note">{note}</span>}
                  </label>
                </li>
              );
            })}
          </ul>
        ))}
      </div>
      {!props.candidates.length ? (
        <p className="pm-room-picker__empty">{props.emptyText}</p>
      ) : (
        !shown.length && <p className="pm-room-picker__empty">{props.noMatch(query.trim())}</p>
      )}
    </div>
  );
}
