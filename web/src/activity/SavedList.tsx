// Saved messages: the Saved and Done lists, done and remove with Undo, and reminders.
import { useCallback, useEffect, useState } from "react";
import type { SavedItem } from "../lib/api/activity";
import { shortStamp } from "../lib/dates";
import { useLiveEvents, type Message } from "../lib/live";
import { EmptyState, Icon, IconButton, useToast } from "../ui";
import { jumpTo } from "./ActivityList";
import { useRowKeys } from "./keys";
import { itemText, reminderWhen, remindsSoon } from "./model";
import {
  AuthorFace,
  FirstLoad,
  ItemLine,
  authorAndPlace,
  useLatest,
  useLookups,
  type Lookups,
} from "./parts";
import type { InboxValue } from "./provider";
import { ReminderDialog, ReminderMenu } from "./Reminders";

export function SavedList({
  inbox,
  now = () => new Date(),
}: {
  inbox: InboxValue;
  now?: () => Date;
}) {
  const look = useLookups();
  const toast = useToast();
  const latest = useLatest();
  const [done, setDone] = useState(false);
  const [items, setItems] = useState<SavedItem[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [menu, setMenu] = useState<{ item: SavedItem; anchor: HTMLElement } | null>(null);
  const [picking, setPicking] = useState<SavedItem | null>(null);
  const { api, version } = inbox;

  const load = useCallback(async () => {
    const answer = await latest(() => api.saved(done));
    if (!answer) return;
    if (answer.ok) {
      setItems(answer.value.items);
      setError(null);
    } else setError(look.errorOf(answer.error));
  }, [api, done, latest, look]);
  useEffect(() => {
    void load();
  }, [load, version]);

  useLiveEvents("workspace", (event) => {
    if (event.type === "message.deleted" && typeof event.messageId === "string") {
      const id = event.messageId;
      setItems((now) => now && now.filter((i) => i.message.id !== id));
    } else if (event.type === "message.updated") {
      const m = event.message as Message | undefined;
      if (!m?.id) return;
      setItems((now) => now && now.map((i) => (i.message.id === m.id ? { ...i, message: m } : i)));
    }
  });

  const fail = (e: unknown) => {
    toast(look.errorOf(e), { tone: "danger" });
    void load();
  };
  const drop = (id: string) => setItems((now) => now && now.filter((i) => i.message.id !== id));

  const setDoneOf = async (item: SavedItem, on: boolean) => {
    const id = item.message.id;
    drop(id);
    try {
      await inbox.updateSaved(id, { done: on });
      toast(on ? "Marked done" : "Back in Saved", {
        action: "Undo",
        onAction: () => void inbox.updateSaved(id, { done: !on }).catch(fail),
      });
    } catch (e) {
      fail(e);
    }
  };

  const remove = async (item: SavedItem) => {
    const id = item.message.id;
    drop(id);
    try {
      await inbox.unsave(id);
      toast("Removed from Saved", {
        action: "Undo",
        onAction: () => void inbox.save(id).catch(fail),
      });
    } catch (e) {
      fail(e);
    }
  };

  const remind = async (item: SavedItem, at: Date | null) => {
    setMenu(null);
    setPicking(null);
    try {
      const next = await inbox.updateSaved(item.message.id, {
        remindAt: at ? at.toISOString() : null,
      });
      if (next && typeof next === "object" && "message" in next) {
        setItems(
          (now) =>
            now && now.map((i) => (i.message.id === item.message.id ? (next as SavedItem) : i)),
        );
      }
      toast(at ? `I'll remind you ${reminderWhen(at, now())}` : "Reminder removed");
    } catch (e) {
      fail(e);
    }
  };

  const { selected, setSelected, listRef } = useRowKeys(items ?? [], (action, item) => {
    if (action === "open") jumpTo(item.message);
    else if (action === "toggle") void setDoneOf(item, !item.doneAt);
    else void remove(item);
  });

  const savedCount = inbox.counts?.saved;
  let body;
  if (items === null) {
    body = (
      <FirstLoad
        icon="bookmark"
        error={error && `Couldn't load Saved: ${error}`}
        onRetry={() => void load()}
      />
    );
  } else if (items.length === 0) {
    body = (
      <EmptyState
        icon="bookmark"
        text={
          done
            ? "Nothing done yet. Saved messages you mark done move here."
            : "Nothing saved. Use Save for later on any message (or press s here) to keep it, with a reminder if you like. Only you see what you save."
        }
      />
    );
  } else {
    body = (
      <ul className="pm-activity__list" ref={listRef} aria-label={done ? "Done" : "Saved"}>
        {items.map((item, i) => (
          <SavedRow
            key={item.message.id}
            item={item}
            index={i}
            selected={i === selected}
            look={look}
            now={now()}
            onSelect={() => setSelected(i)}
            onDone={() => void setDoneOf(item, !item.doneAt)}
            onRemove={() => void remove(item)}
            onReminder={(anchor) => setMenu({ item, anchor })}
          />
        ))}
      </ul>
    );
  }

  return (
    <>
      <div className="pm-activity__switch" role="radiogroup" aria-label="Saved or done">
        <button
          type="button"
          role="radio"
          aria-checked={!done}
          onClick={() => {
            setDone(false);
            setItems(null);
          }}
        >
          Saved{savedCount !== undefined ? ` ${savedCount}` : ""}
        </button>
        <button
          type="button"
          role="radio"
          aria-checked={done}
          onClick={() => {
            setDone(true);
            setItems(null);
          }}
        >
          Done
        </button>
      </div>
      {body}
      {menu && (
        <ReminderMenu
          anchor={menu.anchor}
          hasReminder={!!menu.item.reminder}
          now={now}
          onClose={() => setMenu(null)}
          onPick={(at) => void remind(menu.item, at)}
          onCustom={() => {
            setPicking(menu.item);
            setMenu(null);
          }}
        />
      )}
      {picking && (
        <ReminderDialog
          initial={picking.reminder ? new Date(picking.reminder.remindAt) : null}
          now={now}
          onClose={() => setPicking(null)}
          onSet={(at) => void remind(picking, at)}
        />
      )}
    </>
  );
}

interface RowProps {
  item: SavedItem;
  index: number;
  selected: boolean;
  look: Lookups;
  now: Date;
  onSelect(): void;
  onDone(): void;
  onRemove(): void;
  onReminder(anchor: HTMLElement): void;
}

function SavedRow({
  item,
  index,
  selected,
  look,
  now,
  onSelect,
  onDone,
  onRemove,
  onReminder,
}: RowProps) {
  const { message } = item;
  const { author, place } = authorAndPlace(message, item.where, look);
  const remindAt = item.reminder ? new Date(item.reminder.remindAt) : null;
  const validReminder = remindAt && !Number.isNaN(remindAt.getTime()) ? remindAt : null;
  return (
    <li
      className="pm-activity__row"
      data-row-index={index}
      aria-selected={selected}
      aria-label={`${author.name}: ${itemText(message)}`}
      onClick={(e) => {
        onSelect();
        if (!(e.target as Element).closest("button")) jumpTo(message);
      }}
    >
      <IconButton
        size="sm"
        icon={item.doneAt ? "circle-check" : "circle"}
        label={item.doneAt ? "Move back to Saved (e)" : "Mark done (e)"}
        onClick={onDone}
      />
      <AuthorFace author={author} message={message} />
      <div className="pm-activity__main">
        <ItemLine author={author} place={place} message={message} />
        <div className="pm-activity__text">{itemText(message)}</div>
        <div className="pm-activity__chips">
          <span className="pm-activity__chip">
            {item.doneAt ? `Done ${shortStamp(item.doneAt)}` : `Saved ${shortStamp(item.savedAt)}`}
          </span>
          {!item.doneAt && validReminder && (
            <span
              className={`pm-activity__chip${remindsSoon(validReminder, now) ? " pm-activity__chip--soon" : ""}`}
            >
              <Icon name="clock" size={12} /> Reminds you {reminderWhen(validReminder, now)}
            </span>
          )}
        </div>
      </div>
      <div className="pm-activity__actions">
        {!item.doneAt && (
          <IconButton
            size="sm"
            icon="clock"
            label={item.reminder ? "Change the reminder" : "Remind me"}
            aria-haspopup="menu"
            onClick={(e) => onReminder(e.currentTarget)}
          />
        )}
        <IconButton size="sm" icon="trash-2" label="Remove from Saved (s)" onClick={onRemove} />
        <IconButton
          size="sm"
          icon="arrow-right"
          label="Open (Enter)"
          onClick={() => jumpTo(message)}
        />
      </div>
    </li>
  );
}
