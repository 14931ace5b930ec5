// The dark navigation column of Settings: title, search, the grouped entries or the search
// results, and the viewer at the foot.
import { useMemo, useState, type KeyboardEvent } from "react";
import { Avatar, Icon, IconButton } from "../ui";
import { WorkspaceTile } from "../shell/WorkspaceTile";
import type { NavEntry, NavGroup, SettingsTarget } from "./nav";
import {
  hitLinks,
  hitSummary,
  matchCountText,
  noMatchText,
  normaliseQuery,
  searchSettings,
  type SearchHit,
  type SearchResult,
} from "./search";

export interface NavAgent {
  id: string;
  name: string;
  handle?: string;
}

export interface SettingsNavProps {
  groups: readonly NavGroup[];
  entries: readonly NavEntry[];
  /** The key of the shown entry. */
  current: string | undefined;
  target: SettingsTarget;
  agents: readonly NavAgent[];
  viewer: { name: string; handle?: string; photo?: string | null; id?: string };
  workspace: { id: string; name: string; logoUrl?: string | null; host: string };
  onChoose(target: SettingsTarget): void;
  onBack(): void;
}

export function targetFor(entry: NavEntry, hit?: SearchHit): SettingsTarget {
  return hit?.find ? { ...entry.target, find: hit.find } : { ...entry.target };
}

function Meta({ entry }: { entry: NavEntry }) {
  if (!entry.meta) return null;
  return (
    <span className="pm-settings-nav__meta" data-tone={entry.tone}>
      {(entry.tone === "on" || entry.tone === "warn") && (
        <span className="pm-settings-nav__dot" aria-hidden />
      )}
      {entry.meta}
    </span>
  );
}

function Results({
  results,
  query,
  onChoose,
}: {
  results: readonly SearchResult[];
  query: string;
  onChoose(target: SettingsTarget): void;
}) {
  if (results.length === 0) {
    return (
      <p className="pm-settings-nav__none" role="status">
        {noMatchText(query)}
      </p>
    );
  }
  return (
    <div className="pm-settings-nav__results">
      <h3 className="pm-settings-nav__group-title" role="status">
        {matchCountText(results.length)}
      </h3>
      <ul>
        {results.map(({ entry, hits }) => (
          <li key={entry.key}>
            <button
              type="button"
              className="pm-settings-nav__entry"
              onClick={() => onChoose(targetFor(entry, hits[0]))}
            >
              <Icon name={entry.icon} size={16} />
              <span className="pm-settings-nav__text">
                <span className="pm-settings-nav__label">{entry.label}</span>
                {hits.length > 0 && (
                  <span className="pm-settings-nav__hits">{hitSummary(hits)}</span>
                )}
              </span>
            </button>
            {hitLinks(hits).length > 0 && (
              <ul className="pm-settings-nav__hit-links">
                {hitLinks(hits).map((hit) => (
                  <li key={hit.title}>
                    <button
                      type="button"
                      className="pm-settings-nav__hit"
                      onClick={() => onChoose(targetFor(entry, hit))}
                    >
                      {hit.title}
                    </button>
                  </li>
                ))}
              </ul>
            )}
          </li>
        ))}
      </ul>
    </div>
  );
}

export function SettingsNav({
  groups,
  entries,
  current,
  target,
  agents,
  viewer,
  workspace,
  onChoose,
  onBack,
}: SettingsNavProps) {
  const [query, setQuery] = useState("");
  const q = normaliseQuery(query);
  const results = useMemo(() => searchSettings(q, entries), [q, entries]);

  const choose = (t: SettingsTarget) => {
    setQuery("");
    onChoose(t);
  };
  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter" && results[0]) {
      e.preventDefault();
      choose(targetFor(results[0].entry, results[0].hits[0]));
    } else if (e.key === "Escape" && query) {
      // Clearing the text is all Escape does here; Settings stay open.
      e.preventDefault();
      e.stopPropagation();
      e.nativeEvent.stopImmediatePropagation();
      setQuery("");
    }
  };
  const currentAgent = target.tab === "agents" ? (target.agentId ?? agents[0]?.id) : undefined;

  return (
    <nav className="pm-settings-nav" aria-label="Settings">
      <div className="pm-settings-nav__top">
        <button
          type="button"
          className="pm-settings-nav__back"
          title="Back to rooms (Esc)"
          onClick={onBack}
        >
          <Icon name="arrow-left" size={16} />
          Rooms
        </button>
        <h1 className="pm-settings-nav__title">Settings</h1>
        <div className="pm-settings-nav__search">
          <Icon name="search" size={14} />
          <input
            type="search"
            aria-label="Search settings"
            placeholder="Search settings"
            value={query}
            onChange={(e) => setQuery(e.target.value)}
            onKeyDown={onKey}
          />
          {query && (
            <IconButton
              icon="x"
              label="Clear the search"
              size="sm"
              onDark
              onClick={() => setQuery("")}
            />
          )}
        </div>
      </div>
      <div className="pm-settings-nav__body">
        {q ? (
          <Results results={results} query={query} onChoose={choose} />
        ) : (
          groups.map((g) => (
            <section key={g.id} className="pm-settings-nav__group" aria-label={g.title}>
              <h3 className="pm-settings-nav__group-title">{g.title}</h3>
              <ul>
                {g.entries.map((entry) => (
                  <li key={entry.key}>
                    <button
                      type="button"
                      className="pm-settings-nav__entry"
                      aria-current={entry.key === current ? "page" : undefined}
                      onClick={() => choose(targetFor(entry))}
                    >
                      <Icon name={entry.icon} size={16} />
                      <span className="pm-settings-nav__label">{entry.label}</span>
                      <Meta entry={entry} />
                    </button>
                    {entry.key === "agents" && target.tab === "agents" && agents.length > 0 && (
                      <ul className="pm-settings-nav__agents">
                        {agents.map((a) => (
                          <li key={a.id}>
                            <button
                              type="button"
                              className="pm-settings-nav__agent"
                              aria-current={a.id === currentAgent ? "page" : undefined}
                              onClick={() => choose({ tab: "agents", agentId: a.id })}
                            >
                              <Avatar name={a.name} handle={a.handle} kind="agent" size={16} />
                              {a.name}
                            </button>
                          </li>
                        ))}
                      </ul>
                    )}
                  </li>
                ))}
              </ul>
            </section>
          ))
        )}
      </div>
      <button
        type="button"
        className="pm-settings-nav__foot"
        onClick={() => choose({ tab: "profile" })}
      >
        <Avatar
          name={viewer.name}
          handle={viewer.handle}
          photo={viewer.photo}
          memberId={viewer.id}
          size={28}
        />
        <span className="pm-settings-nav__text">
          <span className="pm-settings-nav__label">{viewer.name}</span>
          <span className="pm-settings-nav__workspace">
            <WorkspaceTile
              id={workspace.id}
              name={workspace.name}
              logoUrl={workspace.logoUrl}
              size={16}
            />
            {workspace.name} · {workspace.host}
          </span>
        </span>
      </button>
    </nav>
  );
}
