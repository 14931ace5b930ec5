import { useEffect, useRef, useState } from "react";
import type { HeaderActionProps } from "../../conversation/slots";
import { errorText } from "../../lib/api/errors";
import { useWorkspace } from "../../lib/live";
import { sendBus } from "../../shell/bus";
import { Button, IconButton, Spinner, useToast } from "../../ui";
import { pinRow, pinnedButtonLabel, pinnedCountLine } from "./pinned";
import { usePopover } from "./usePopover";
import "../manage.css";

/** The header's "Pinned" button and its list of the room's pins, newest first. */
export function PinnedAction({ conversation: c, compact }: HeaderActionProps) {
  const pop = usePopover(c.id);
  const label = pinnedButtonLabel(c.pinCount);
  return (
    <div className="pm-roomhead">
      <span ref={pop.trigger}>
        {compact ? (
          <IconButton icon="pin" label={label} aria-expanded={pop.open} onClick={pop.toggle} />
        ) : (
          <Button
            variant="ghost"
            size="sm"
            icon="pin"
            aria-expanded={pop.open}
            onClick={pop.toggle}
          >
            {label}
          </Button>
        )}
      </span>
      {pop.open && (
        <div ref={pop.panel}>
          <PinnedPanel roomId={c.id} roomName={c.name ?? ""} onClose={() => pop.close(true)} />
        </div>
      )}
    </div>
  );
}

function PinnedPanel({
  roomId,
  roomName,
  onClose,
}: {
  roomId: string;
  roomName: string;
  onClose: () => void;
}) {
  const ws = useWorkspace();
  const toast = useToast();
  const entries = ws.state.pins.get(roomId);
  const [failed, setFailed] = useState(false);
  const loading = useRef(false);
  const { loadPins } = ws;

  // Loaded once per room into the store; "pin.changed" drops the list and it loads again here.
  useEffect(() => {
    if (entries || failed || loading.current) return;
    loading.current = true;
    loadPins(roomId)
      .catch((error: unknown) => {
        setFailed(true);
        toast(errorText(error), { tone: "danger" });
      })
      .finally(() => {
        loading.current = false;
      });
  }, [entries, failed, loadPins, roomId, toast]);

  const unpin = async (messageId: string) => {
    try {
      await ws.api.unpin(messageId);
      toast("Unpinned");
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    }
  };

  const now = new Date();
  return (
    <section className="pm-pinned" aria-label={`Pinned in #${roomName}`}>
      <header className="pm-pinned__head">
        <h3 className="pm-pinned__title">{`Pinned in #${roomName}`}</h3>
        {entries && entries.length > 0 && (
          <p className="pm-pinned__count">{pinnedCountLine(entries.length)}</p>
        )}
      </header>
      {!entries ? (
        failed ? null : (
          <div className="pm-pinned__loading">
            <Spinner />
          </div>
        )
      ) : entries.length === 0 ? (
        <div className="pm-pinned__empty">
          <p className="pm-pinned__empty-title">Nothing pinned yet.</p>
          <p>
            Hover a message, open <kbd className="pm-kbd">⋯</kbd> and choose Pin. Pins are shared
            with everyone in the room.
          </p>
        </div>
      ) : (
        <ul className="pm-pinned__list">
          {entries.map((entry) => {
            const row = pinRow(entry, ws.member, now);
            return (
              <li key={row.messageId} className="pm-pinned__row">
                <div className="pm-pinned__meta">
                  <span className="pm-pinned__author">{row.author}</span>
                  <span className="pm-pinned__time">{row.time}</span>
                </div>
                <p className="pm-pinned__text">{row.text}</p>
                <div className="pm-pinned__foot">
                  <span className="pm-pinned__by">{row.pinnedBy}</span>
                  <span className="pm-pinned__actions">
                    <Button
                      size="sm"
                      variant="ghost"
                      onClick={() => {
                        sendBus("pellmora:jump", {
                          roomId,
                          messageId: row.messageId,
                          parentId: row.parentId,
                        });
                        onClose();
                      }}
                    >
                      Jump
                    </Button>
                    <Button size="sm" variant="ghost" onClick={() => void unpin(row.messageId)}>
                      Unpin
                    </Button>
                  </span>
                </div>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
