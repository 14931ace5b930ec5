// One memory in the list: its text, who may read it, where it came from, its states, older
// versions and what the viewer may do with it.
import { useCallback, useEffect, useRef } from "react";
import { reducedMotion } from "../../../lib/appearance";
import { Badge, Button, Icon, IconButton } from "../../../ui";
import { ROW_ATTRIBUTE } from "../../../ui/virtual";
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
import { openFix, useRowState, type RowStates } from "./rowStates";

export interface MemoryRowProps {
  memory: MemoryRecord;
  namer: Namer;
  now: Date;
  /** Reached through "Show": flashes and scrolls to the middle. */
  flash: boolean;
  /** Where the row's open menu, Fix form and folds are kept. */
  states: RowStates;
  /** In a list that mounts only the rows near its view: measures the row, its place in it. */
  windowed?: {
    measure: (element: Element | null) => void;
    index: number;
    count: number;
    /** Focus came into the row (its id) or left it (null). */
    onFocus(id: string | null): void;
  };
}

export function MemoryRow({ memory: m, namer, now, flash, states, windowed }: MemoryRowProps) {
  const { actions, replaced, openEpisode, ownerName } = useMemory();
  const [{ fix, menuOpen, olderOpen, busy }, update] = useRowState(states, m.id);
  const row = useRef<HTMLLIElement | null>(null);
  const more = useRef<HTMLSpanElement>(null);
  // Fix takes focus when opened here, not when the row scrolls back in with it open.
  const fixOpenedHere = useRef(false);
  const measure = windowed?.measure;
  const rowRef = useCallback(
    (el: HTMLLIElement | null) => {
      row.current = el;
      measure?.(el);
    },
    [measure],
  );

  useEffect(() => {
    if (!flash) return;
    row.current?.scrollIntoView?.({
      block: "center",
      // Rows measured on the way would stop a smooth scroll through a windowed list short.
      behavior: reducedMotion() || measure ? "auto" : "smooth",
    });
  }, [flash, measure]);

  const kind = kindInfo(m.kind);
  const source = sourceLine(m, namer);
  const parts = stateParts(m, namer, now);
  const older = replaced.get(m.id) ?? [];
  const entries = menuEntries(m, namer, now);
  const checkable = !!m.needsReview || !!m.flaggedBy;

  // Failures are told by the action itself; the row only waits.
  const busyWhile = async (work: Promise<void>) => {
    update({ busy: true });
    await work.catch(() => undefined);
    update({ busy: false });
  };

  const closeMenu = useCallback(
    (refocus: boolean) => {
      update({ menuOpen: false });
      if (refocus) more.current?.querySelector("button")?.focus();
    },
    [update],
  );
  const startFix = () => {
    fixOpenedHere.current = true;
    update({ fix: openFix(m) });
  };

  const pick = (command: MenuCommand) => {
    // Fix takes focus itself; otherwise it goes back to the button (and from a drawer, there).
    closeMenu(command !== "expiry");
    switch (command) {
      case "expiry":
        return startFix();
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
    if (done) update({ fix: null });
  };

  return (
    <li
      ref={rowRef}
      className="pm-memrow"
      id={`memory-${m.id}`}
      data-flash={flash || undefined}
      data-memory-id={m.id}
      {...(windowed && {
        [ROW_ATTRIBUTE]: windowed.index,
        "aria-posinset": windowed.index + 1,
        "aria-setsize": windowed.count,
        onFocus: () => windowed.onFocus(m.id),
        onBlur: () => windowed.onFocus(null),
      })}
    >
      <span className="pm-memrow__glyph" data-kind={m.kind ?? "fact"} aria-hidden>
        <Icon name={kind.icon} size={14} />
      </span>
      <div className="pm-memrow__body">
        {fix ? (
          <FixForm
            memory={m}
            draft={fix}
            onDraft={(change) => update({ fix: { ...(states.get(m.id).fix ?? fix), ...change } })}
            autoFocus={fixOpenedHere.current}
            onSave={saveFix}
            onCancel={() => update({ fix: null })}
          />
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
          {parts.map((part, i) => (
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
              onClick={() => update({ olderOpen: !olderOpen })}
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
        {!fix && (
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
                <Button size="sm" variant="ghost" icon="pencil" onClick={startFix}>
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
                  onClick={() => update({ menuOpen: !menuOpen })}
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
