// One memory in the list: its text, who may read it, where it came from, its states, older
// versions and what the viewer may do with it.
import { useCallback, useEffect, useRef, useState } from "react";
import { reducedMotion } from "../../../lib/appearance";
import { Badge, Button, Icon, IconButton } from "../../../ui";
import { kindInfo } from "../rules";
import type { MemoryRecord, MemoryReview } from "../types";
import { useMemory } from "./context";
import { FixForm } from "./FixForm";
import { MemoryMenu } from "./MemoryMenu";
import {
  heldLine,
  menuEntries,
  olderVersionsLabel,
  scopeLine,
  sourceLine,
  stateParts,
  type MenuCommand,
  type Namer,
} from "./phrases";

export interface MemoryRowProps {
  memory: MemoryRecord;
  namer: Namer;
  now: Date;
  /** Reached through "Show": flashes and scrolls to the middle. */
  flash: boolean;
}

export function MemoryRow({ memory: m, namer, now, flash }: MemoryRowProps) {
  const { actions, replaced, openEpisode, ownerName } = useMemory();
  const [fixing, setFixing] = useState(false);
  const [menuOpen, setMenuOpen] = useState(false);
  const [olderOpen, setOlderOpen] = useState(false);
  const [busy, setBusy] = useState(false);
  const row = useRef<HTMLLIElement>(null);
  const more = useRef<HTMLSpanElement>(null);

  useEffect(() => {
    if (!flash) return;
    row.current?.scrollIntoView?.({
      block: "center",
      behavior: reducedMotion() ? "auto" : "smooth",
    });
  }, [flash]);

  const kind = kindInfo(m.kind);
  const source = sourceLine(m, namer);
  const states = stateParts(m, namer, now);
  const older = replaced.get(m.id) ?? [];
  const entries = menuEntries(m, namer, now);
  const checkable = !!m.needsReview || !!m.flaggedBy;

  // Failures are told by the action itself; the row only waits.
  const busyWhile = async (work: Promise<void>) => {
    setBusy(true);
    await work.catch(() => undefined);
    setBusy(false);
  };

  const closeMenu = useCallback((refocus: boolean) => {
    setMenuOpen(false);
    if (refocus) more.current?.querySelector("button")?.focus();
  }, []);

  const pick = (command: MenuCommand) => {
    // Fix takes focus itself; otherwise it goes back to the button (and from a drawer, there).
    closeMenu(command !== "expiry");
    switch (command) {
      case "expiry":
        return setFixing(true);
      case "share":
        return void busyWhile(actions.share(m, "workspace"));
      case "unshare":
        return void busyWhile(actions.share(m, "owner"));
      case "episode":
        return m.learnedFrom?.id && openEpisode(m.learnedFrom.id);
    }
  };

  const saveFix = async (change: MemoryReview) => {
    // The form stays open when the change is refused.
    const done = await actions.review(m, change).then(
      () => true,
      () => false,
    );
    if (done) setFixing(false);
  };

  return (
    <li
      ref={row}
      className="pm-memrow"
      id={`memory-${m.id}`}
      data-flash={flash || undefined}
      data-memory-id={m.id}
    >
      <span className="pm-memrow__glyph" data-kind={m.kind ?? "fact"} aria-hidden>
        <Icon name={kind.icon} size={14} />
      </span>
      <div className="pm-memrow__body">
        {fixing ? (
          <FixForm memory={m} onSave={saveFix} onCancel={() => setFixing(false)} />
        ) : (
          <p className="pm-memrow__content">
            {m.needsReview && (
              <Badge tone="warning" className="pm-memrow__check">
                Check it
              </Badge>
            )}
            {m.content}
          </p>
        )}
        <p className="pm-memrow__line">
          <span>{kind.label}</span>
          <span aria-hidden> · </span>
          <span>{scopeLine(m, namer)}</span>
          <span aria-hidden> · </span>
          {source.episodeId ? (
            <button
              type="button"
              className="pm-memrow__source"
              onClick={() => openEpisode(source.episodeId)}
            >
              {source.text}
            </button>
          ) : (
            <span>{source.text}</span>
          )}
        </p>
        <p className="pm-memrow__line pm-memrow__states">
          {states.map((part, i) => (
            <span key={part.text} data-warn={part.warn || undefined}>
              {i > 0 && <span aria-hidden> · </span>}
              {part.text}
            </span>
          ))}
        </p>
        {older.length > 0 && (
          <div className="pm-memrow__older">
            <button
              type="button"
              className="pm-memrow__fold"
              aria-expanded={olderOpen}
              onClick={() => setOlderOpen((v) => !v)}
            >
              <Icon name={olderOpen ? "chevron-down" : "chevron-right"} size={12} />
              {olderVersionsLabel(older.length)}
            </button>
            {olderOpen && (
              <ul className="pm-memrow__versions">
                {older.map((o) => (
                  <li key={o.id} className="pm-memrow__version">
                    <p className="pm-memrow__content">{o.content}</p>
                    <p className="pm-memrow__line">{heldLine(o, namer, now)}</p>
                  </li>
                ))}
              </ul>
            )}
          </div>
        )}
        {!fixing && (
          <div className="pm-memrow__actions">
            {m.canChange ? (
              <>
                {checkable && (
                  <Button
                    size="sm"
                    variant="secondary"
                    disabled={busy}
                    onClick={() => void busyWhile(actions.review(m, { reviewed: true }))}
                  >
                    Keep
                  </Button>
                )}
                <Button
                  size="sm"
                  variant="ghost"
                  icon={m.pinned ? "pin-off" : "pin"}
                  title={
                    m.pinned
                      ? "Unpin: recall it only when it matches"
                      : "Pin: in every prompt that may see it"
                  }
                  disabled={busy}
                  onClick={() => void busyWhile(actions.pin(m, !m.pinned))}
                >
                  {m.pinned ? "Unpin" : "Pin"}
                </Button>
                <Button size="sm" variant="ghost" icon="pencil" onClick={() => setFixing(true)}>
                  Fix
                </Button>
                <Button
                  size="sm"
                  variant="ghost"
                  icon="trash-2"
                  disabled={busy}
                  onClick={() => actions.forget(m)}
                >
                  Forget
                </Button>
              </>
            ) : (
              !m.flaggedBy && (
                <Button
                  size="sm"
                  variant="ghost"
                  icon="flag"
                  title={`Ask ${ownerName} to check it`}
                  disabled={busy}
                  onClick={() => void busyWhile(actions.flag(m))}
                >
                  Flag it
                </Button>
              )
            )}
            {entries.length > 0 && (
              <span ref={more} className="pm-memrow__more">
                <IconButton
                  icon="ellipsis"
                  size="sm"
                  label="More for this memory"
                  aria-haspopup="menu"
                  aria-expanded={menuOpen}
                  onClick={() => setMenuOpen((v) => !v)}
                />
              </span>
            )}
          </div>
        )}
      </div>
      {menuOpen && <MemoryMenu anchor={more} entries={entries} onPick={pick} onClose={closeMenu} />}
    </li>
  );
}
