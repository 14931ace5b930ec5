// The episode drawer: a modal side drawer with what happened in one conversation the agent was
// in, who took part, what came of it and the memories learned from it.
import { useEffect, useId, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { Button, Icon, IconButton, usePopoutDocument, Isolate } from "../../../ui";
import { escapeIsTaken } from "../../../ui/Modal";
import { useMemoryClient } from "../client";
import {
  episodeKind,
  episodeKindInfo,
  isExpired,
  isLive,
  kindInfo,
  memoryDate,
  memorySpan,
  personRole,
} from "../rules";
import type { Episode, EpisodeDetail, MemoryRecord } from "../types";
import { useMemory } from "../view/context";
import { PlaceLabel } from "./EpisodesTab";
import { cycleTab } from "./focusTrap";
import {
  agentRole,
  episodeTitle,
  messageCount,
  openLabel,
  recallPhrase,
  summaryText,
} from "./phrases";
import "./episodes.css";

export interface EpisodeDrawerProps {
  episodeId: string;
  onClose(): void;
}

type Load = { state: "loading" } | { state: "failed" } | { state: "ready"; episode: EpisodeDetail };

/** An open menu (a select's or a memory's) answers Escape itself. */
function menuOpen(event: KeyboardEvent, doc: Document): boolean {
  return escapeIsTaken(event, doc) || !!doc.querySelector("[role='menu']");
}

export function EpisodeDrawer({ episodeId, onClose }: EpisodeDrawerProps) {
  const { agent, episodes } = useMemory();
  const client = useMemoryClient();
  const { doc, win } = usePopoutDocument();
  const [load, setLoad] = useState<Load>({ state: "loading" });
  const panelRef = useRef<HTMLDivElement>(null);
  const closeRef = useRef(onClose);
  const titleId = useId();
  useEffect(() => {
    closeRef.current = onClose;
  }, [onClose]);

  useEffect(() => {
    let current = true;
    setLoad({ state: "loading" });
    client.episode(agent.id, episodeId).then(
      (episode) => current && setLoad({ state: "ready", episode }),
      () => current && setLoad({ state: "failed" }),
    );
    return () => {
      current = false;
    };
  }, [client, agent.id, episodeId]);

  // Focus moves into the drawer and back to where it was when the drawer goes.
  useEffect(() => {
    const returnTo = doc.activeElement as HTMLElement | null;
    panelRef.current?.focus();
    // Capture phase: the drawer's Escape comes before the page's own.
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || menuOpen(event, doc)) return;
      event.preventDefault();
      event.stopPropagation();
      closeRef.current();
    };
    win.addEventListener("keydown", onKey, true);
    return () => {
      win.removeEventListener("keydown", onKey, true);
      returnTo?.focus?.();
    };
  }, [doc, win]);

  const listed = episodes.find((e) => e.id === episodeId);
  const shown: Episode | undefined = load.state === "ready" ? load.episode : listed;
  const title =
    load.state === "failed" ? "Not available" : shown ? episodeTitle(shown) : "Loading…";

  return createPortal(
    <div
      className="pm-episode-drawer-scrim"
      onPointerDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div
        ref={panelRef}
        className="pm-episode-drawer"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        onKeyDown={(e) => {
          if (e.key === "Tab" && panelRef.current && cycleTab(panelRef.current, e.shiftKey)) {
            e.preventDefault();
          }
        }}
      >
        <header className="pm-episode-drawer__header">
          {shown && load.state !== "failed" && (
            <Icon name={episodeKindInfo(shown.kind).icon} size={18} />
          )}
          <h2 className="pm-episode-drawer__title" id={titleId}>
            {title}
          </h2>
          <IconButton icon="x" label="Close" onClick={onClose} />
        </header>
        <div className="pm-episode-drawer__body">
          {load.state === "loading" && <p className="pm-episode-drawer__note">Loading…</p>}
          {load.state === "failed" && (
            <p className="pm-episode-drawer__note">It's gone, or you can't read it now.</p>
          )}
          {load.state === "ready" && <Details episode={load.episode} onClose={onClose} />}
        </div>
      </div>
    </div>,
    doc.body,
  );
}

function Details({ episode, onClose }: { episode: EpisodeDetail; onClose(): void }) {
  const { agent, name, who, member, place, openConversation } = useMemory();
  const agentName = name(agent.id);
  const where = place(episode.roomId, episode.where);
  const huddle = episodeKind(episode.kind) === "huddle";
  const people = episode.people ?? [];
  const decisions = episode.decisionList ?? [];
  const actions = episode.actionList ?? [];
  const questions = episode.openQuestions ?? [];
  const roomId = episode.roomId;

  return (
    <>
      <div className="pm-episode-drawer__facts">
        <PlaceLabel label={where.label} private={where.private} />
        <span>{memorySpan(episode.startedAt, episode.lastActivityAt)}</span>
        <span>{messageCount(episode.messages)}</span>
        <span>
          {agentName}: {agentRole(episode.roles)}
        </span>
      </div>
      {where.private && (
        <p className="pm-episode-drawer__private">
          Private. It's recalled only for people who can read {where.label}. Where a run is
          somewhere wider, its lines are marked private and <Isolate>{agentName}</Isolate> shares
          only what's asked for.
        </p>
      )}
      {people.length > 0 && (
        <Section title="Who took part">
          <ul className="pm-episode-drawer__people">
            {people.map((p) => (
              <li key={p.memberId}>
                <span className="pm-episode-drawer__person">{capitalised(who(p.memberId))}</span>
                <span className="pm-episode-drawer__muted">{personRole(p.role)}</span>
              </li>
            ))}
          </ul>
        </Section>
      )}
      <Section title={huddle ? "Minutes" : "Summary"}>
        <p className="pm-episode-drawer__text">{summaryText(episode)}</p>
      </Section>
      {decisions.length > 0 && (
        <Section title="Decisions">
          <ul className="pm-episode-drawer__items">
            {decisions.map((d, i) => (
              <li key={i}>{d}</li>
            ))}
          </ul>
        </Section>
      )}
      {actions.length > 0 && (
        <Section title="Actions">
          <ul className="pm-episode-drawer__items">
            {actions.map((a, i) => (
              <li key={i}>
                {a.task}
                {a.owner && (
                  <span className="pm-episode-drawer__muted">
                    {" · "}
                    {member(a.owner) ? capitalised(who(a.owner)) : a.owner}
                  </span>
                )}
              </li>
            ))}
          </ul>
        </Section>
      )}
      {questions.length > 0 && (
        <Section title="Open questions">
          <ul className="pm-episode-drawer__items">
            {questions.map((q, i) => (
              <li key={i}>{q}</li>
            ))}
          </ul>
        </Section>
      )}
      <Section title="Memories learned from it">
        <LearnedMemories episodeId={episode.id} onClose={onClose} />
      </Section>
      {roomId && (
        <div className="pm-episode-drawer__actions">
          <Button
            variant="secondary"
            icon="arrow-right"
            onClick={() => {
              onClose();
              openConversation(roomId, episode.threadRootId ?? null);
            }}
          >
            {openLabel(episode.kind)}
          </Button>
        </div>
      )}
    </>
  );
}

function LearnedMemories({ episodeId, onClose }: { episodeId: string; onClose(): void }) {
  const { all, live, replaced, showMemory } = useMemory();
  const now = new Date();
  const fromHere = all.filter((m) => m.learnedFrom?.id === episodeId);
  if (fromHere.length === 0) {
    return (
      <p className="pm-episode-drawer__muted">
        None you can see. Memories are learned from a conversation once it's summarised.
      </p>
    );
  }
  const show = (id: string) => {
    onClose();
    showMemory(id);
  };
  const byId = new Map(all.map((m) => [m.id, m]));
  // An older version is shown in the list under the live memory at the end of its chain.
  const headOf = (old: MemoryRecord) =>
    live.find((m) => replaced.get(m.id)?.some((r) => r.id === old.id));

  return (
    <ul className="pm-episode-drawer__memories">
      {fromHere.map((m) => {
        if (isLive(m)) {
          let line = kindInfo(m.kind).label;
          if (m.pinned) line += " · core";
          line += ` · ${recallPhrase(m.recallCount)}`;
          if (isExpired(m, now)) line += " · expired";
          return (
            <li key={m.id} className="pm-episode-drawer__memory">
              <div className="pm-episode-drawer__memory-text">
                <span className="pm-episode-drawer__text">{m.content}</span>
                <span className="pm-episode-drawer__muted">{line}</span>
              </div>
              <Button variant="ghost" size="sm" onClick={() => show(m.id)}>
                Show
              </Button>
            </li>
          );
        }
        const by = m.supersededBy ? byId.get(m.supersededBy) : undefined;
        const head = headOf(m) ?? (by && isLive(by) ? by : undefined);
        return (
          <li key={m.id} className="pm-episode-drawer__memory" data-replaced="">
            <div className="pm-episode-drawer__memory-text">
              <span className="pm-episode-drawer__text pm-episode-drawer__old">{m.content}</span>
              <span className="pm-episode-drawer__muted">
                Replaced {memoryDate(m.supersededAt, now)}
                {by && ` by “${by.content}”`}
              </span>
            </div>
            {head && (
              <Button variant="ghost" size="sm" onClick={() => show(head.id)}>
                Show
              </Button>
            )}
          </li>
        );
      })}
    </ul>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  const id = useId();
  return (
    <section className="pm-episode-drawer__section" aria-labelledby={id}>
      <h3 className="pm-episode-drawer__heading" id={id}>
        {title}
      </h3>
      {children}
    </section>
  );
}

function capitalised(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}
