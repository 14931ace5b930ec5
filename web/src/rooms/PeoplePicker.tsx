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
      <ul className="pm-room-picker__list" id={listId}>
        {shown.map((m) => (
          <li key={m.id}>
            <label className="pm-room-picker__row">
              <input
                type="checkbox"
                checked={props.chosen.has(m.id)}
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
            </label>
          </li>
        ))}
      </ul>
      {!props.candidates.length ? (
        <p className="pm-room-picker__empty">{props.emptyText}</p>
      ) : (
        !shown.length && <p className="pm-room-picker__empty">{props.noMatch(query.trim())}</p>
      )}
    </div>
  );
}
