// A huddle's notes: the written notes with the agents' corrections to check, and who said
// what, line by line. Live in the huddle window's pane; read once in the dialog.
import { memo, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useLive } from "../../lib/live";
import { displayName, firstName } from "../../lib/live/lookups";
import { MarkdownSurface, renderWithoutMedia } from "../../lib/markdown";
import { Icon, Tabs } from "../../ui";
import type { HuddlesApi } from "../client";
import type { NoteLine, NoteSuggestion } from "../types";
import type { NotesState } from "./reader";
import { SuggestionCard } from "./SuggestionCard";
import {
  BODY_COMING,
  BODY_NOTHING,
  LINES_NOTHING,
  READING,
  acceptedByLine,
  clockTime,
  correctionCredit,
  groupLines,
  sortSuggestions,
  type LineGroup,
} from "./texts";
import { useNotesReader } from "./useNotesReader";
import "./notes.css";
import { isolated } from "../../lib/bidi";

/** How close to the bottom the reader must be for new lines to scroll into view. */
const FOLLOW_PX = 40;

export interface NotesViewProps {
  api: Pick<HuddlesApi, "notes" | "decideSuggestion">;
  huddleId: string;
  /** The notes' version; a change reads them again. */
  version?: number;
  /** Polls, and follows new lines. */
  live: boolean;
}

type Tab = "notes" | "lines";

export function NotesView({ api, huddleId, version, live }: NotesViewProps) {
  const { state, reader } = useNotesReader(api, huddleId, version, live);
  const [tab, setTab] = useState<Tab>("notes");
  const members = useLive((s) => s.members);
  const nameOf = (id: string | null) => displayName(members, id);
  const firstOf = (id: string | null) => (id && members.has(id) ? firstName(nameOf(id)) : null);

  if (!state.loaded) {
    return (
      <div className="hn-view hn-view--waiting" role={state.error ? "alert" : "status"}>
        {state.error ?? READING}
      </div>
    );
  }

  const { open, decided } = sortSuggestions(state.suggestions);
  const lineById = (id: number | null) =>
    id == null ? undefined : state.lines.find((line) => line.id === id);
  const card = (s: NoteSuggestion) => (
    <SuggestionCard
      key={s.id}
      suggestion={s}
      agentName={nameOf(s.agentId)}
      decider={firstOf(s.decidedBy)}
      line={lineById(s.lineId)}
      decide={async (status) => {
        await api.decideSuggestion(huddleId, s.id, status);
      }}
      reread={reader.request}
    />
  );

  return (
    <div className="hn-view">
      {state.error && (
        <p className="hn-view__error" role="alert">
          {state.error}
        </p>
      )}
      <Tabs
        aria-label="The notes"
        className="hn-tabs"
        value={tab}
        onChange={(id) => setTab(id as Tab)}
        tabs={[
          { id: "notes", label: open.length ? `Notes · ${open.length} to check` : "Notes" },
          { id: "lines", label: `Who said what · ${state.lines.length}` },
        ]}
      />
      {tab === "notes" ? (
        <div className="hn-panel" role="tabpanel">
          {open.length > 0 && (
            <section className="hn-check">
              <h3 className="hn-heading">Agents' corrections to check</h3>
              {open.map(card)}
            </section>
          )}
          <NotesBody state={state} />
          {decided.length > 0 && (
            <details className="hn-earlier">
              <summary>Earlier corrections · {decided.length}</summary>
              {decided.map(card)}
            </details>
          )}
        </div>
      ) : (
        <LinesPanel
          lines={state.lines}
          suggestions={state.suggestions}
          live={live}
          credit={(s) => correctionCredit(nameOf(s.agentId), firstOf(s.decidedBy))}
        />
      )}
    </div>
  );
}

function NotesBody({ state }: { state: NotesState }) {
  const html = useMemo(
    () => (state.body.trim() ? renderWithoutMedia(state.body) : ""),
    [state.body],
  );
  const written = clockTime(state.writtenAt);
  return (
    <>
      {html ? (
        <MarkdownSurface className="hn-body" html={html} />
      ) : (
        <p className="hn-empty">{state.lines.length ? BODY_COMING : BODY_NOTHING}</p>
      )}
      {written && <p className="hn-written">Written at {written} from what was said and shown.</p>}
    </>
  );
}

interface Fix {
  text: string;
  credit: string;
}

type Fixes = ReadonlyMap<number, Fix>;

/** Groups rendered as one unit: a live read re-renders only the units whose groups changed. */
const GROUPS_PER_BLOCK = 40;

/** The accepted corrections by line, the same map for as long as what they say is the same. */
function useFixes(
  suggestions: readonly NoteSuggestion[],
  credit: (s: NoteSuggestion) => string,
): Fixes {
  const held = useRef<{ key: string; fixes: Fixes }>({ key: "", fixes: new Map() });
  const fixes = new Map<number, Fix>();
  for (const [lineId, s] of acceptedByLine(suggestions)) {
    fixes.set(lineId, { text: s.correction, credit: credit(s) });
  }
  const key = JSON.stringify([...fixes]);
  if (key !== held.current.key) held.current = { key, fixes };
  return held.current.fixes;
}

/** Who said what; exported for the benchmark of a live read. */
export function LinesPanel({
  lines,
  suggestions,
  live,
  credit,
}: {
  lines: readonly NoteLine[];
  suggestions: readonly NoteSuggestion[];
  live: boolean;
  credit(s: NoteSuggestion): string;
}) {
  const scroller = useRef<HTMLDivElement>(null);
  const near = useRef(true);
  const blocks = useMemo(() => {
    const groups = groupLines(lines);
    const split: LineGroup[][] = [];
    for (let at = 0; at < groups.length; at += GROUPS_PER_BLOCK) {
      split.push(groups.slice(at, at + GROUPS_PER_BLOCK));
    }
    return split;
  }, [lines]);
  const fixes = useFixes(suggestions, credit);

  // Measured after each scroll, so the check sees where the reader was before lines came in.
  const onScroll = () => {
    const el = scroller.current;
    if (el) near.current = el.scrollHeight - el.scrollTop - el.clientHeight <= FOLLOW_PX;
  };
  useLayoutEffect(() => {
    const el = scroller.current;
    if (live && el && near.current) el.scrollTop = el.scrollHeight;
  }, [lines, live]);

  return (
    <div className="hn-panel hn-lines" role="tabpanel" ref={scroller} onScroll={onScroll}>
      {blocks.length ? (
        blocks.map((groups, i) => <Block key={i} groups={groups} fixes={fixes} />)
      ) : (
        <p className="hn-empty">{LINES_NOTHING}</p>
      )}
    </div>
  );
}

function sameGroup(a: LineGroup, b: LineGroup): boolean {
  return (
    a.key === b.key &&
    a.screen === b.screen &&
    a.speakerName === b.speakerName &&
    a.lines.length === b.lines.length &&
    a.lines.every((line, i) => line === b.lines[i])
  );
}

const Block = memo(
  function Block({ groups, fixes }: { groups: readonly LineGroup[]; fixes: Fixes }) {
    return groups.map((group) => <GroupView key={group.key} group={group} fixes={fixes} />);
  },
  (a, b) =>
    a.fixes === b.fixes &&
    a.groups.length === b.groups.length &&
    a.groups.every((group, i) => sameGroup(group, b.groups[i]!)),
);

const GroupView = memo(
  function GroupView({ group, fixes }: { group: LineGroup; fixes: Fixes }) {
    return (
      <section className="hn-group" data-kind={group.screen ? "screen" : "speech"}>
        <h4 className="hn-group__head">
          {group.screen && <Icon name="monitor" size={13} />}
          <span className="hn-group__who">
            {group.screen ? isolated`${group.speakerName}'s screen` : group.speakerName}
          </span>
          <time className="hn-group__time" dateTime={group.startedAt}>
            {clockTime(group.startedAt)}
          </time>
        </h4>
        {group.lines.map((line) => {
          const fix = fixes.get(line.id);
          return (
            <div key={line.id} className="hn-line">
              <p className="hn-line__text">{line.text}</p>
              {fix && (
                <p className="hn-line__fix">
                  {fix.text} · {fix.credit}
                </p>
              )}
            </div>
          );
        })}
      </section>
    );
  },
  (a, b) => a.fixes === b.fixes && sameGroup(a.group, b.group),
);
