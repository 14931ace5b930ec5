import { Icon, Select } from "../../ui";
import { CHIPS, SORTS, TYPES, type ChipId, type SortId, type TypeId } from "./model";

export interface FilesFiltersProps {
  /** Inside one conversation the chips don't apply. */
  scoped: boolean;
  chip: ChipId;
  onChip: (chip: ChipId) => void;
  counts?: { all?: number; private?: number };
  type: TypeId;
  onType: (type: TypeId) => void;
  sort: SortId;
  onSort: (sort: SortId) => void;
  text: string;
  onText: (text: string) => void;
}

export function FilesFilters(props: FilesFiltersProps) {
  const { scoped, chip, counts } = props;
  const countOf = (id: ChipId) =>
    id === "all" ? counts?.all : id === "private" ? counts?.private : undefined;
  return (
    <div className="pm-library__filters">
      {!scoped && (
        <div className="pm-chips" role="group" aria-label="Show">
          {CHIPS.map((c) => {
            const n = countOf(c.id);
            return (
              <button
                key={c.id}
                type="button"
                className="pm-chip"
                aria-pressed={chip === c.id}
                onClick={() => props.onChip(c.id)}
              >
                {c.label}
                {typeof n === "number" && " "}
                {typeof n === "number" && <span className="pm-chip__count">{n}</span>}
              </button>
            );
          })}
        </div>
      )}
      <div className="pm-library__controls">
        <label className="pm-searchbox pm-library__search">
          <Icon name="search" size={14} />
          <input
            type="search"
            className="pm-searchbox__input"
            placeholder="Search file names"
            aria-label="Search file names"
            value={props.text}
            onChange={(e) => props.onText(e.target.value)}
          />
        </label>
        <Select
          aria-label="Type"
          className="pm-library__select"
          options={TYPES}
          value={props.type}
          onChange={(e) => props.onType(e.target.value as TypeId)}
        />
        <Select
          aria-label="Sort"
          className="pm-library__select"
          options={SORTS}
          value={props.sort}
          onChange={(e) => props.onSort(e.target.value as SortId)}
        />
      </div>
      {!scoped && chip === "private" && (
        <p className="pm-library__private-note">
          <strong>Private files</strong> come from private rooms, direct messages and agent chats.
          Only the people in that conversation can open them. Workspace owners can't either, and
          they never show up in search for anyone else.
        </p>
      )}
    </div>
  );
}
