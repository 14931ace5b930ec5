// "Live now": every huddle under way that the viewer can see.
import { useWorkspace } from "../../lib/live";
import { Button } from "../../ui";
import { Faces } from "../faces/Faces";
import { useHuddles } from "../provider";
import { huddleElapsed, huddlePlace } from "../texts";
import { timePhrase } from "../meetings/rules";
import type { Huddle } from "../types";
import { liveNames } from "./names";

export function LiveNow({ huddles, now }: { huddles: readonly Huddle[]; now: Date }) {
  return (
    <section className="hd-page__section" aria-labelledby="hd-live-now">
      <h2 className="hd-page__heading" id="hd-live-now">
        Live now
      </h2>
      <ul className="hd-page__list">
        {huddles.map((h) => (
          <LiveRow key={h.id} huddle={h} now={now} />
        ))}
      </ul>
    </section>
  );
}

function LiveRow({ huddle: h, now }: { huddle: Huddle; now: Date }) {
  const ws = useWorkspace();
  const huddles = useHuddles();
  const viewerId = ws.me?.id ?? "";
  const place = huddlePlace(h, ws.state.conversations.get(h.roomId), ws.state.members, viewerId);
  const waiting = h.waiting?.length ?? 0;
  const mine = huddles.current?.id === h.id;
  return (
    <li className="hd-row hd-row--live">
      <span className="hd-row__when">
        <span className="hd-row__time">{huddleElapsed(h, now)}</span>
        <span className="hd-row__sub">since {timePhrase(new Date(h.startedAt))}</span>
      </span>
      <span className="hd-row__main">
        <span className="hd-row__title">{h.title || place}</span>
        <span className="hd-row__line">
          {h.title ? `${place} · ` : ""}
          {liveNames(h, viewerId, ws.displayName)}
          {waiting > 0 ? ` · ${waiting} waiting to join` : ""}
        </span>
      </span>
      <Faces
        memberIds={h.participants.map((p) => p.memberId)}
        view={mine ? huddles.view : null}
        max={4}
      />
      <span className="hd-row__tools">
        {mine ? (
          <Button size="sm" variant="secondary" onClick={huddles.showWindow}>
            Open
          </Button>
        ) : (
          <Button
            size="sm"
            icon="headphones"
            disabled={huddles.busy || !huddles.supported}
            onClick={() => void huddles.join(h.id)}
          >
            Join
          </Button>
        )}
      </span>
    </li>
  );
}
