// What the relay did in the last 30 days, read when the list is opened.
import { useEffect, useState } from "react";
import { errorText } from "../../lib/api";
import { shortStamp } from "../../lib/dates";
import type { ActivityEntry } from "../types";
import { CardSection, type CardContext } from "./cardParts";
import { activityLine } from "./cardLogic";

type Read = { entries: ActivityEntry[] } | { error: string } | null;

export function ActivitySection({ ctx }: { ctx: CardContext }) {
  const { relay, api, roomName } = ctx;
  const [read, setRead] = useState<Read>(null);
  useEffect(() => {
    let live = true;
    api.activity(relay.id).then(
      (entries) => live && setRead({ entries: Array.isArray(entries) ? entries : [] }),
      (e: unknown) => live && setRead({ error: errorText(e) }),
    );
    return () => {
      live = false;
    };
  }, [api, relay.id]);
  const now = new Date();
  return (
    <CardSection name="activity" title="Activity, last 30 days">
      {read === null ? (
        <p className="pm-relaycard__muted">Loading…</p>
      ) : "error" in read ? (
        <p className="pm-relaycard__error" role="alert">
          {read.error}
        </p>
      ) : read.entries.length === 0 ? (
        <p className="pm-relaycard__muted">Nothing yet.</p>
      ) : (
        <ul className="pm-relaycard__activity">
          {read.entries.map((entry) => {
            const line = activityLine(entry, roomName);
            return (
              <li key={entry.id} data-refused={line.refused || undefined}>
                <span className="pm-relaycard__activity-text">
                  {line.text}
                  {line.detail && <span className="pm-relaycard__muted">{line.detail}</span>}
                </span>
                <time dateTime={entry.at} className="pm-relaycard__muted">
                  {shortStamp(entry.at, now)}
                </time>
              </li>
            );
          })}
        </ul>
      )}
    </CardSection>
  );
}
