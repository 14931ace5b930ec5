import { useId, type ReactNode } from "react";
import { useWorkspace } from "../../../lib/live";
import { Avatar, Choices, personAvatar } from "../../../ui";
import { askersSummary } from "./askers";
import type { Askers, AskersFields } from "./client";
import "./reporters.css";

export interface AskersChooserProps {
  value: AskersFields;
  onChange(value: AskersFields): void;
  /** The reporter's owner: they can always ask, so they are never listed. */
  ownerId: string | null | undefined;
}

const toggled = (list: readonly string[], id: string) =>
  list.includes(id) ? list.filter((x) => x !== id) : [...list, id];

/** Who may ask a reporter: chosen people, the members of chosen rooms, or everyone. */
export function AskersChooser({ value, onChange, ownerId }: AskersChooserProps) {
  const ws = useWorkspace();
  const workspace = ws.state.workspace?.name ?? "this workspace";
  const people = ws.people.filter((p) => p.id !== ownerId);
  const rooms = [...ws.state.conversations.values()]
    .filter((c) => c.kind === "room" && !!c.name)
    .sort((a, b) => a.name!.localeCompare(b.name!));

  return (
    <div className="pm-reporter-askers">
      <div>
        <Choices
          legend="Who can ask it"
          value={value.askers}
          onChange={(askers) => onChange({ ...value, askers: askers as Askers })}
          options={[
            {
              id: "people",
              label: "People you choose",
              detail: "Say, whoever is waiting on your work.",
            },
            {
              id: "rooms",
              label: "Members of rooms you choose",
              detail:
                "Everyone in #launch, for example: as people join or leave, so does who may ask.",
            },
            { id: "workspace", label: `Everyone in ${workspace}` },
          ]}
        />
        <p className="pm-reporter-askers__hint">
          You always can. Anyone else gets a polite no, and you see every question either way.
        </p>
      </div>
      {value.askers === "people" && (
        <PickList
          title="People"
          count={value.askerMembers.length}
          none="Nobody yet: only you can ask."
          empty="Nobody else is in this workspace yet."
          rows={people.map((p) => ({
            id: p.id,
            label: p.displayName,
            detail: p.handle ? `@${p.handle}` : "",
            avatar: <Avatar {...personAvatar(p)} size={24} />,
          }))}
          chosen={value.askerMembers}
          onToggle={(id) => onChange({ ...value, askerMembers: toggled(value.askerMembers, id) })}
        />
      )}
      {value.askers === "rooms" && (
        <PickList
          title="Rooms"
          count={value.askerRooms.length}
          none="Pick at least one."
          empty="You're not in any rooms yet."
          rows={rooms.map((r) => {
            const n = r.memberIds?.length ?? 0;
            return {
              id: r.id,
              label: `#${r.name}`,
              detail: `${n} ${n === 1 ? "member" : "members"}`,
            };
          })}
          chosen={value.askerRooms}
          onToggle={(id) => onChange({ ...value, askerRooms: toggled(value.askerRooms, id) })}
        />
      )}
    </div>
  );
}

interface PickListProps {
  title: string;
  count: number;
  none: string;
  empty: string;
  rows: { id: string; label: string; detail: string; avatar?: ReactNode }[];
  chosen: readonly string[];
  onToggle(id: string): void;
}

function PickList({ title, count, none, empty, rows, chosen, onToggle }: PickListProps) {
  const titleId = useId();
  return (
    <section className="pm-reporter-pick" aria-labelledby={titleId}>
      <div className="pm-reporter-pick__head">
        <h4 id={titleId} className="pm-reporter-pick__title">
          {title}
        </h4>
        <span className="pm-reporter-pick__count">{count ? `${count} chosen.` : none}</span>
      </div>
      {rows.length === 0 ? (
        <p className="pm-reporter-pick__empty">{empty}</p>
      ) : (
        <ul className="pm-reporter-pick__list">
          {rows.map((row) => (
            <li key={row.id}>
              <label className="pm-reporter-pick__row">
                <input
                  type="checkbox"
                  aria-label={row.label}
                  checked={chosen.includes(row.id)}
                  onChange={() => onToggle(row.id)}
                />
                {row.avatar}
                <span className="pm-reporter-pick__label">{row.label}</span>
                {row.detail && <span className="pm-reporter-pick__detail">{row.detail}</span>}
              </label>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

/** The summary of who may ask, with the workspace's names. */
export function useAskersSummary(value: AskersFields): string {
  const ws = useWorkspace();
  return askersSummary(value, {
    workspace: ws.state.workspace?.name ?? "this workspace",
    person: (id) => ws.member(id)?.displayName || undefined,
    room: (id) => ws.state.conversations.get(id)?.name || undefined,
  });
}
