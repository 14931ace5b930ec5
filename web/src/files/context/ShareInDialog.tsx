// "Share {what} in…": every conversation, searchable, rooms first; picking one sends the files
// there.
import { useId, useMemo, useState, type KeyboardEvent } from "react";
import { Icon, Modal, TextInput } from "../../ui";
import { filterTargets, shareTitle, type ShareTarget } from "./sources";
import "./context.css";
import { isolated } from "../../lib/bidi";

export interface ShareInDialogProps {
  /** How many files are being shared. */
  count: number;
  targets: readonly ShareTarget[];
  onPick: (target: ShareTarget) => void;
  onClose: () => void;
}

const KIND: Record<ShareTarget["group"], string | null> = {
  room: null,
  dm: "Direct message",
  agent: "Your chat",
};

/** What a row is called: "#general", "design, private room", "Rina, Direct message". */
function rowLabel(target: ShareTarget): string {
  if (target.group === "room")
    return target.private ? isolated`${target.title}, private room` : isolated`#${target.title}`;
  return isolated`${target.title}, ${KIND[target.group]}`;
}

export function ShareInDialog({ count, targets, onPick, onClose }: ShareInDialogProps) {
  const [typed, setTyped] = useState("");
  const [active, setActive] = useState(0);
  const listId = useId();
  const shown = useMemo(() => filterTargets(targets, typed), [targets, typed]);
  const current = Math.min(active, shown.length - 1);

  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing) return;
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      if (shown.length === 0) return;
      const step = event.key === "ArrowDown" ? 1 : -1;
      setActive((current + step + shown.length) % shown.length);
    } else if (event.key === "Enter" && shown[current]) {
      event.preventDefault();
      onPick(shown[current]);
    }
  };

  return (
    <Modal onClose={onClose} header={shareTitle(count)} width={440} className="pm-share-in">
      <TextInput
        autoFocus
        value={typed}
        placeholder="Rooms and people"
        aria-label="Rooms and people"
        aria-controls={listId}
        aria-activedescendant={shown[current] ? `${listId}-${current}` : undefined}
        onChange={(e) => {
          setTyped(e.target.value);
          setActive(0);
        }}
        onKeyDown={onKey}
      />
      {shown.length === 0 ? (
        <p className="pm-share-in__empty">No conversation matches.</p>
      ) : (
        <ul id={listId} role="listbox" aria-label="Conversations" className="pm-share-in__list">
          {shown.map((target, i) => (
            <li
              key={target.id}
              id={`${listId}-${i}`}
              role="option"
              aria-label={rowLabel(target)}
              aria-selected={i === current}
              data-active={i === current || undefined}
              className="pm-share-in__row"
              onMouseMove={() => i !== current && setActive(i)}
              onClick={() => onPick(target)}
            >
              {target.group === "room" && !target.private ? (
                <span className="pm-share-in__mark">#</span>
              ) : (
                <span className="pm-share-in__mark" aria-hidden>
                  <Icon
                    name={
                      target.group === "room" ? "lock" : target.group === "agent" ? "bot" : "user"
                    }
                    size={14}
                  />
                </span>
              )}
              <span className="pm-share-in__name">{target.title}</span>
              {KIND[target.group] && (
                <span className="pm-share-in__kind">{KIND[target.group]}</span>
              )}
            </li>
          ))}
        </ul>
      )}
    </Modal>
  );
}
