// What the relay did in the last 30 days, read when the list is opened.
import { Fragment, useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../../lib/api";
import { shortStamp } from "../../lib/dates";
import { ROW_ATTRIBUTE, useVirtualRows } from "../../ui/virtual";
import type { RelayActivity } from "../types";
import { CardSection, type CardContext } from "./cardParts";
import { activityLine } from "./cardLogic";

type Read = { entries: RelayActivity[] } | { error: string } | null;

export function ActivitySection({ ctx }: { ctx: CardContext }) {
  const { relay, api, roomName } = ctx;
  const [read, setRead] = useState<Read>(null);
  useEffect(() => {
    let live = true;
    api.activity(relay.id).then(
      (entries) => live && setRead({ entries }),
      (e: unknown) => live && setRead({ error: errorText(e) }),
    );
    return () => {
      live = false;
    };
  }, [api, relay.id]);
  return (
    <CardSection name="activity" title="Activity, last 30 days">
      {read === null ? (
        <p className="pm-relay-item__muted">Loading…</p>
      ) : "error" in read ? (
        <p className="pm-relay-item__error" role="alert">
          {read.error}
        </p>
      ) : read.entries.length === 0 ? (
        <p className="pm-relay-item__muted">Nothing yet.</p>
      ) : (
        <ActivityList entries={read.entries} roomName={roomName} />
      )}
    </CardSection>
  );
}

/** An entry's height until it is measured: one line, or two with a detail. */
const ENTRY_HEIGHT = 40;

// Thirty days of a busy relay run to thousands of entries: the list scrolls on its own and
// mounts only the entries near its view.
function ActivityList({
  entries,
  roomName,
}: {
  entries: readonly RelayActivity[];
  roomName: (id: string) => string | undefined;
}) {
  const list = useRef<HTMLUListElement>(null);
  const rowKey = useCallback((at: number) => entries[at]?.id ?? at, [entries]);
  const virtual = useVirtualRows({
    count: entries.length,
    scroller: list,
    estimate: () => ENTRY_HEIGHT,
    rowKey,
  });
  const now = new Date();
  return (
    <ul className="pm-relay-item__activity" ref={list}>
      {virtual.rows.map((row) => {
        const entry = entries[row.index]!;
        const line = activityLine(entry, roomName);
        return (
          <Fragment key={row.key}>
            {row.gap > 0 && <li style={{ height: row.gap }} aria-hidden />}
            <li
              {...{ [ROW_ATTRIBUTE]: row.index }}
              ref={virtual.measure}
              data-refused={line.refused || undefined}
            >
              <span className="pm-relay-item__activity-text">
                {line.text}
                {line.detail && <span className="pm-relay-item__muted">{line.detail}</span>}
              </span>
              <time dateTime={entry.at} className="pm-relay-item__muted">
                {shortStamp(entry.at, now)}
              </time>
            </li>
          </Fragment>
        );
      })}
      {virtual.after > 0 && <li style={{ height: virtual.after }} aria-hidden />}
    </ul>
  );
}
