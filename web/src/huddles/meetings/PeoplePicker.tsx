// A field of chosen people as chips, with the people to add listed under it.
import { useId, useState, type KeyboardEvent } from "react";
import { useWorkspace } from "../../lib/live";
import { Avatar, Icon, personAvatar } from "../../ui";
import { pickerGroups } from "./people";
import "./meetings.css";

export interface MeetingPeoplePickerProps {
  chosen: readonly string[];
  onChange(chosen: string[]): void;
  /** Huddles shared with the viewer, per person. */
  counts: ReadonlyMap<string, number>;
  /** Groups the people by who is in this conversation. */
  conversation?: { place: string; memberIds: readonly string[] } | null;
}

export function PeoplePicker({ chosen, onChange, counts, conversation }: MeetingPeoplePickerProps) {
  const ws = useWorkspace();
  const [query, setQuery] = useState("");
  const listId = useId();
  const viewerId = ws.me?.id ?? "";
  const groups = pickerGroups({
    people: ws.people,
    viewerId,
    chosen,
    query,
    counts,
    conversation,
  });
  const first = groups[0]?.people[0];
  const pick = (id: string) => {
    onChange([...chosen, id]);
    setQuery("");
  };
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Backspace" && !query && chosen.length) {
      e.preventDefault();
      onChange(chosen.slice(0, -1));
    } else if (e.key === "Enter" && query.trim() && first) {
      e.preventDefault();
      pick(first.id);
    }
  };
  const others = ws.people.some((m) => m.kind === "human" && m.id !== viewerId);
  const placeholder = chosen.length ? "Add someone else" : "Search people by name";
  return (
    <div className="hd-picker">
      <div className="hd-picker__field">
        {chosen.map((id) => {
          const name = ws.displayName(id);
          return (
            <span key={id} className="hd-picker__chip">
              <Avatar {...personAvatar(ws.member(id), name)} size={18} />
              {name}
              <button
                type="button"
                className="hd-picker__remove"
                aria-label={`Remove ${name}`}
                onClick={() => onChange(chosen.filter((x) => x !== id))}
              >
                <Icon name="x" size={12} />
              </button>
            </span>
          );
        })}
        <input
          className="hd-picker__input"
          type="search"
          value={query}
          placeholder={placeholder}
          aria-label={placeholder}
          aria-controls={listId}
          onChange={(e) => setQuery(e.target.value)}
          onKeyDown={onKeyDown}
        />
      </div>
      <div className="hd-picker__list" id={listId}>
        {groups.length === 0 && (
          <p className="hd-picker__empty">
            {query.trim()
              ? `Nobody called “${query.trim()}”.`
              : others
                ? null
                : "Nobody else is in this workspace yet."}
          </p>
        )}
        {groups.map((group, i) => (
          <div key={group.label ?? i} role="group" aria-label={group.label ?? "People"}>
            {group.label && <h4 className="hd-picker__group">{group.label}</h4>}
            <ul className="hd-picker__rows">
              {group.people.map((m) => (
                <li key={m.id}>
                  <button type="button" className="hd-picker__row" onClick={() => pick(m.id)}>
                    <Avatar {...personAvatar(m)} size={24} />
                    <span className="hd-picker__name">{m.displayName}</span>
                    {m.handle && <span className="hd-picker__handle">@{m.handle}</span>}
                  </button>
                </li>
              ))}
            </ul>
          </div>
        ))}
      </div>
    </div>
  );
}
