// An agent's memory: three numbers and the denials, then four tabs (the list, the graph,
// where it's been, and the recall test) and the episode drawer, all reading `useMemory`.
import { useCallback, useEffect, useRef, useState } from "react";
import type { Member } from "../../../lib/api/types";
import { Tabs, Isolate } from "../../../ui";
import { useMemoryClient } from "../client";
import { EpisodeDrawer, EpisodesTab } from "../episodes";
import { GraphTab } from "../graph";
import { RecallTab } from "../recall";
import type { AgentStats, MemoryRecord } from "../types";
import { MemoryContext } from "./context";
import { EMPTY_LIST_STATE, ListTab, type ListState } from "./ListTab";
import { useEpisodes } from "./loader";
import { Numbers } from "./Numbers";
import { RowStates } from "./rowStates";
import type { MemoryUpdate } from "./store";
import { useMemoryValue } from "./useMemoryValue";
import "./view.css";

/** How long a memory reached through "Show" stays marked. */
export const FLASH_MS = 2400;

export type MemoryTab = "list" | "graph" | "episodes" | "recall";

export interface MemoryViewProps {
  agent: Member;
  /** With the older versions; null until they arrive. */
  memories: MemoryRecord[] | null;
  setMemories(change: MemoryUpdate): void;
  stats: AgentStats | null;
  /** The viewer may edit the agent's memory; others see a note. */
  canEdit: boolean;
  openConversation(roomId: string, messageId?: string | null): void;
  /** A change moved the numbers (a pin, a forget): fetch them again. */
  onNumbersChanged?(): void;
}

const NO_MEMORIES: MemoryRecord[] = [];

export function MemoryView(props: MemoryViewProps) {
  const { agent, memories, setMemories, stats, canEdit, openConversation } = props;
  const client = useMemoryClient();
  const episodes = useEpisodes(client, agent.id);
  const [tab, setTab] = useState<MemoryTab>("list");
  const [list, setList] = useState<ListState>(EMPTY_LIST_STATE);
  const [episodeId, setEpisodeId] = useState<string | null>(null);
  const [flashId, setFlashId] = useState<string | null>(null);
  // Held here, a half-typed fix also outlasts a look at another tab.
  const [rowStates] = useState(() => new RowStates());
  const flashTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const source = memories ?? NO_MEMORIES;

  useEffect(
    () => () => {
      if (flashTimer.current) clearTimeout(flashTimer.current);
    },
    [],
  );

  const openEpisode = useCallback((id: string) => setEpisodeId(id), []);
  const showMemory = useCallback(
    (id: string) => {
      // An older version is shown through the memory that replaced it.
      let target = source.find((m) => m.id === id);
      const seen = new Set<string>();
      while (target?.supersededBy && !seen.has(target.id)) {
        seen.add(target.id);
        const next = target.supersededBy;
        target = source.find((m) => m.id === next);
      }
      setEpisodeId(null);
      setList((now) => ({ ...EMPTY_LIST_STATE, order: now.order }));
      setTab("list");
      if (flashTimer.current) clearTimeout(flashTimer.current);
      setFlashId(target?.id ?? id);
      flashTimer.current = setTimeout(() => {
        flashTimer.current = null;
        setFlashId(null);
      }, FLASH_MS);
    },
    [source],
  );

  const { value, namer } = useMemoryValue({
    agent,
    memories: source,
    setMemories,
    stats,
    episodes: episodes ?? [],
    client,
    openEpisode,
    showMemory,
    openConversation,
    onNumbersChanged: props.onNumbersChanged,
  });

  const name = agent.displayName;
  const now = new Date();
  const tabs = [
    { id: "list", label: <TabLabel text="Memories" count={value.live.length} /> },
    { id: "graph", label: "Graph" },
    { id: "episodes", label: <TabLabel text="Where it's been" count={episodes?.length} /> },
    { id: "recall", label: "Test recall" },
  ];

  return (
    <MemoryContext.Provider value={value}>
      <div className="pm-memory">
        <header className="pm-memory__head">
          <h3 className="pm-memory__title">Memory</h3>
          <p className="pm-memory__lead">
            <Isolate>{name}</Isolate> keeps what it learns in the conversations it's in, what it
            saves while helping someone, and what people add. A run gets the core memories and the
            ones that best match its message, and only what the person asking could read.
          </p>
          {!canEdit && (
            <p className="pm-memory__note">
              You see what you could read yourself. <Isolate>{value.ownerName}</Isolate> owns{" "}
              <Isolate>{name}</Isolate> and manages the rest; Flag it asks them to check a memory.
            </p>
          )}
        </header>

        {memories === null ? (
          <p className="pm-memory__loading" role="status">
            Loading what <Isolate>{name}</Isolate> remembers…
          </p>
        ) : (
          <>
            <Numbers namer={namer} now={now} runsThisWeek={stats?.runsThisWeek} />
            <Tabs
              tabs={tabs}
              value={tab}
              onChange={(id) => setTab(id as MemoryTab)}
              aria-label={`${name}'s memory`}
              className="pm-memory__tabs"
            />
            <div className="pm-memory__panel" role="tabpanel" aria-label={TAB_NAMES[tab]}>
              {tab === "list" && (
                <ListTab
                  state={list}
                  onChange={setList}
                  namer={namer}
                  now={now}
                  flashId={flashId}
                  states={rowStates}
                />
              )}
              {tab === "graph" && <GraphTab />}
              {tab === "episodes" && <EpisodesTab loading={episodes === null} />}
              {tab === "recall" && <RecallTab />}
            </div>
          </>
        )}
        {episodeId && <EpisodeDrawer episodeId={episodeId} onClose={() => setEpisodeId(null)} />}
      </div>
    </MemoryContext.Provider>
  );
}

const TAB_NAMES: Record<MemoryTab, string> = {
  list: "Memories",
  graph: "Graph",
  episodes: "Where it's been",
  recall: "Test recall",
};

function TabLabel({ text, count }: { text: string; count?: number }) {
  return (
    <>
      {text}
      {count !== undefined && (
        <>
          {" "}
          <span className="pm-memory__count">{count}</span>
        </>
      )}
    </>
  );
}
