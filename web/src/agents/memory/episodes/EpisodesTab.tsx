// "Where it's been": the conversations the agent was in over the last 30 days, by last activity.
import { useMemo, useState } from "react";
import { Badge, Icon, Isolate } from "../../../ui";
import {
  EPISODE_KINDS,
  episodeKind,
  episodeKindInfo,
  episodeRoleLabel,
  groupEpisodes,
  memorySpan,
} from "../rules";
import type { Episode, EpisodeKind } from "../types";
import { useMemory } from "../view/context";
import { episodeTitle, learnedCount, messageCount, outcomeCounts, summaryText } from "./phrases";
import "./episodes.css";
import { isolated } from "../../../lib/bidi";

export interface EpisodesTabProps {
  /** The episodes haven't arrived yet. */
  loading?: boolean;
}

export function EpisodesTab({ loading = false }: EpisodesTabProps) {
  const { agent, episodes, name } = useMemory();
  const [kind, setKind] = useState<EpisodeKind | null>(null);
  const agentName = name(agent.id);

  const counts = useMemo(() => {
    const out = new Map<EpisodeKind, number>();
    for (const e of episodes) {
      const k = episodeKind(e.kind);
      out.set(k, (out.get(k) ?? 0) + 1);
    }
    return out;
  }, [episodes]);
  const kinds = EPISODE_KINDS.filter((k) => counts.has(k));
  const shown = kind ? episodes.filter((e) => episodeKind(e.kind) === kind) : episodes;
  const groups = groupEpisodes(shown, new Date());

  return (
    <div className="pm-episodes">
      <p className="pm-episodes__lead">
        The huddles, threads and chats <Isolate>{agentName}</Isolate> was in over the last 30 days
        that you can read. Every run is told about the ones the person asking can read, and can open
        one with recall_episode.
      </p>
      {loading ? (
        <p className="pm-episodes__empty" role="status">
          Loading where it's been…
        </p>
      ) : (
        <>
          {kinds.length > 1 && (
            <div className="pm-memchips" role="group" aria-label="Kind">
              <KindChip label="All" count={episodes.length} on={!kind} pick={() => setKind(null)} />
              {kinds.map((k) => (
                <KindChip
                  key={k}
                  label={episodeKindInfo(k).plural}
                  count={counts.get(k) ?? 0}
                  on={kind === k}
                  pick={() => setKind(kind === k ? null : k)}
                />
              ))}
            </div>
          )}
          {groups.length === 0 ? (
            <p className="pm-episodes__empty">
              {episodes.length > 0
                ? "Nothing of this kind in the last 30 days."
                : isolated`${agentName} hasn't been in a conversation you can read in the last 30 days.`}
            </p>
          ) : (
            groups.map((group) => (
              <section key={group.name} className="pm-episodes__group" aria-label={group.name}>
                <h3 className="pm-episodes__group-name">{group.name}</h3>
                <ul className="pm-episodes__list">
                  {group.episodes.map((e) => (
                    <EpisodeRow key={e.id} episode={e} />
                  ))}
                </ul>
              </section>
            ))
          )}
        </>
      )}
    </div>
  );
}

function KindChip(props: { label: string; count: number; on: boolean; pick(): void }) {
  return (
    <button type="button" className="pm-memchip" aria-pressed={props.on} onClick={props.pick}>
      {props.label} <span className="pm-memchip__count">{props.count}</span>
    </button>
  );
}

function EpisodeRow({ episode }: { episode: Episode }) {
  const { place, openEpisode } = useMemory();
  const info = episodeKindInfo(episode.kind);
  const where = place(episode.roomId, episode.where);
  return (
    <li className="pm-episode" data-episode={episode.id}>
      <Icon name={info.icon} size={16} className="pm-episode__icon" />
      <div className="pm-episode__body">
        <div className="pm-episode__title">
          <button
            type="button"
            className="pm-episode__open"
            onClick={() => openEpisode(episode.id)}
          >
            {episodeTitle(episode)}
          </button>
          <Badge tone="neutral">{episodeRoleLabel(episode.roles)}</Badge>
        </div>
        <div className="pm-episode__meta">
          <PlaceLabel label={where.label} private={where.private} />
          <span>{memorySpan(episode.startedAt, episode.lastActivityAt)}</span>
          <span>{messageCount(episode.messages)}</span>
        </div>
        <p className="pm-episode__summary">{summaryText(episode)}</p>
        <div className="pm-episode__meta">
          <span>{outcomeCounts(episode)}</span>
          <span>{learnedCount(episode.learned)}</span>
        </div>
      </div>
    </li>
  );
}

/** A place, with a lock and "private" for private ones. */
export function PlaceLabel(props: { label: string; private: boolean }) {
  return (
    <span className="pm-episode-place">
      {props.private && <Icon name="lock" size={12} />}
      {props.label}
      {props.private && <span className="pm-episode-place__private"> private</span>}
    </span>
  );
}
