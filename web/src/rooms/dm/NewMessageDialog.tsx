import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { Avatar, Badge, Button, Icon, Isolate, Modal, personAvatar, useToast } from "../../ui";
import { errorText } from "../../lib/api/errors";
import { hasFeature } from "../../lib/api/features";
import { useLiveWorkspace, useWorkspace, type Conversation } from "../../lib/live";
import { sendBus } from "../../shell/bus";
import { dmRelays, type Relay } from "../../relays";
import { openRelayConversation } from "../../relays/popover/open";
import {
  existingDm,
  footHint,
  newMessageRows,
  recentPeople,
  startLabel,
  type NewMessageRow,
} from "./newMessage";
import "./dm.css";
import { isolated } from "../../lib/bidi";

const NOBODY_ELSE =
  "Nobody else is in this workspace yet. Share the invite code under Workspace & invite.";
type Opened = Partial<Conversation> & { id: string };

const SELF_DETAIL = "Drafts, links, to-dos: only you can see it";

/** "New message": pick people for a direct message or a group, yourself, or a relay. */
export function NewMessageDialog({ onClose }: { onClose: () => void }) {
  const ws = useWorkspace();
  const live = useLiveWorkspace();
  const toast = useToast();
  const listId = useId();
  const me = ws.me;
  const meId = me?.id ?? "";
  const workspace = ws.state.workspace;
  const [relays, setRelays] = useState<Relay[]>([]);
  const [query, setQuery] = useState("");
  const [chosen, setChosen] = useState<string[]>([]);
  const [cursor, setCursor] = useState(0);
  const [busy, setBusy] = useState(false);
  const listRef = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);

  // After the dialog has taken focus itself.
  useEffect(() => inputRef.current?.focus(), []);

  useEffect(() => {
    let live = true;
    void dmRelays(ws.api, workspace).then((list) => {
      if (live) setRelays(list);
    });
    return () => {
      live = false;
    };
    // Once per opening.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const people = useMemo(
    () => ws.people.filter((m) => m.id !== meId && !m.hidden),
    [ws.people, meId],
  );
  const recent = useMemo(
    () => recentPeople(ws.state.conversations.values(), ws.member, meId),
    // ws.member reads the same members map.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [ws.state.conversations, ws.state.members, meId],
  );
  const rows = useMemo(
    () =>
      newMessageRows({
        query,
        me,
        people,
        recent,
        relays,
        notes: hasFeature(workspace, "notes"),
      }),
    [query, me, people, recent, relays, workspace],
  );
  const at = rows.length ? Math.min(cursor, rows.length - 1) : -1;

  useEffect(() => {
    listRef.current
      ?.querySelector<HTMLElement>(`[data-row="${at}"]`)
      ?.scrollIntoView?.({ block: "nearest" });
  }, [at]);

  const others = chosen.filter((id) => id !== meId);
  const existing =
    meId && others.length ? existingDm(ws.state.conversations.values(), meId, others) : undefined;
  const label = startLabel(chosen, meId, ws.member, !!existing);

  const open = (c: Opened) => {
    ws.upsertConversation(c);
    onClose();
    sendBus("pellmora:open-conversation", { id: c.id });
  };
  const run = async (work: () => Promise<Opened>) => {
    if (busy) return;
    setBusy(true);
    try {
      open(await work());
    } catch (error) {
      setBusy(false);
      toast(errorText(error), { tone: "danger" });
    }
  };
  const start = () => {
    if (chosen.length === 0) return;
    if (others.length === 0) void run(() => ws.api.openNotes());
    else void run(() => ws.api.openDm({ memberIds: others }));
  };
  const toggle = (id: string) => {
    setChosen((list) => (list.includes(id) ? list.filter((x) => x !== id) : [...list, id]));
    if (query) {
      setQuery("");
      setCursor(0);
    }
  };
  const openRelay = async (relayId: string) => {
    if (busy) return;
    setBusy(true);
    try {
      await openRelayConversation(live, relayId);
      onClose();
    } catch (error) {
      setBusy(false);
      toast(errorText(error), { tone: "danger" });
    }
  };
  const choose = (row: NewMessageRow) => {
    if (row.kind === "relay") void openRelay(row.relay.id);
    else toggle(row.id);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      if (!rows.length) return;
      const step = event.key === "ArrowDown" ? 1 : -1;
      setCursor((at + step + rows.length) % rows.length);
    } else if (event.key === "Enter") {
      event.preventDefault();
      if (event.ctrlKey || event.metaKey || (!query.trim() && chosen.length > 0)) start();
      else if (at >= 0) choose(rows[at]!);
    } else if (event.key === "Backspace" && query === "" && chosen.length > 0) {
      event.preventDefault();
      setChosen((list) => list.slice(0, -1));
    }
  };

  const nameOf = (id: string) => {
    const m = ws.member(id);
    return id === meId ? `${m?.displayName ?? "You"} (you)` : (m?.displayName ?? "Removed member");
  };

  let lastGroup: string | null = null;
  const body = rows.map((row, i) => {
    const heading =
      row.group && row.group !== lastGroup ? (
        <div key={`g-${row.group}`} className="pm-new-message__group" role="presentation">
          {row.group}
        </div>
      ) : null;
    lastGroup = row.group ?? lastGroup;
    const active = i === at;
    const picked = row.kind !== "relay" && chosen.includes(row.id);
    let face, name, detail;
    if (row.kind === "relay") {
      face = <Avatar name={row.relay.name} handle={row.relay.handle} size={28} />;
      name = (
        <>
          <Isolate>{row.relay.name}</Isolate> <Badge tone="neutral">relay</Badge>
        </>
      );
      detail = row.relay.handle ? `@${row.relay.handle}` : (row.relay.description ?? "");
    } else {
      face = <Avatar {...personAvatar(row.member)} size={28} />;
      if (row.kind === "self") {
        name = isolated`${row.member.displayName} (you)`;
        detail = SELF_DETAIL;
      } else {
        name = row.member.displayName;
        detail = [`@${row.member.handle ?? ""}`, row.member.title].filter(Boolean).join(" · ");
      }
    }
    return [
      heading,
      <div
        key={`${row.kind}-${row.id}`}
        id={`${listId}-${i}`}
        data-row={i}
        role="option"
        aria-selected={row.kind === "relay" ? undefined : picked}
        data-active={active || undefined}
        className="pm-new-message__row"
        onPointerMove={() => !active && setCursor(i)}
        onMouseDown={(e) => e.preventDefault()}
        onClick={() => choose(row)}
      >
        {face}
        <span className="pm-new-message__who">
          <span className="pm-new-message__name">{name}</span>
          {detail && <span className="pm-new-message__detail">{detail}</span>}
        </span>
        {picked && <Icon name="check" size={16} className="pm-new-message__check" />}
      </div>,
    ];
  });

  const q = query.trim();
  return (
    <Modal
      width={520}
      header="New message"
      className="pm-new-message"
      onClose={onClose}
      footer={
        <>
          <span className="pm-new-message__hint">{footHint(chosen.length)}</span>
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button variant="primary" disabled={chosen.length === 0 || busy} onClick={start}>
            {label}
          </Button>
        </>
      }
    >
      <div className="pm-new-message__field">
        {chosen.map((id) => (
          <span key={id} className="pm-new-message__chip">
            {nameOf(id)}
            <button
              type="button"
              aria-label={`Remove ${nameOf(id)}`}
              onClick={() => setChosen((list) => list.filter((x) => x !== id))}
            >
              <Icon name="x" size={12} />
            </button>
          </span>
        ))}
        <input
          ref={inputRef}
          type="text"
          role="combobox"
          aria-expanded
          aria-controls={listId}
          aria-activedescendant={at >= 0 ? `${listId}-${at}` : undefined}
          aria-label="Search people by name or @handle"
          placeholder={chosen.length ? "Add someone else" : "Search people by name or @handle"}
          value={query}
          onChange={(event) => {
            setQuery(event.target.value);
            setCursor(0);
          }}
          onKeyDown={onKeyDown}
        />
      </div>
      <div
        ref={listRef}
        id={listId}
        className="pm-new-message__list"
        role="listbox"
        aria-multiselectable
        aria-label="People"
      >
        {people.length === 0 && !q && <p className="pm-new-message__empty">{NOBODY_ELSE}</p>}
        {rows.length === 0 && q && (
          <p className="pm-new-message__empty">Nobody called “{q}” here.</p>
        )}
        {body}
      </div>
    </Modal>
  );
}
