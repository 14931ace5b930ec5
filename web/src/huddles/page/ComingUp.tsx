// "Coming up": the meetings ahead, by day, with who is coming and what can be done with each.
import { useState } from "react";
import { errorText } from "../../lib/api";
import { firstName, useWorkspace } from "../../lib/live";
import { Avatar, Button, ConfirmButton, personAvatar, useCopyText, useToast } from "../../ui";
import { useHuddles } from "../provider";
import { roomPlace } from "../texts";
import { JoinButton } from "../meetings/JoinButton";
import { useMeetings } from "../meetings/MeetingsProvider";
import { RsvpControl } from "../meetings/RsvpControl";
import {
  canManage,
  isJoinable,
  lengthPhrase,
  otherZonePhrase,
  repetitionPhrase,
  timePhrase,
  untilPhrase,
} from "../meetings/rules";
import type { Meeting } from "../meetings/types";
import { answerGroups, answersSummary, byDay, shownOf, startDate, type Answerer } from "./logic";
import { isolated } from "../../lib/bidi";

const SOON_MS = 3_600_000;

export function ComingUp({ meetings, now }: { meetings: readonly Meeting[]; now: Date }) {
  const { schedule } = useMeetings();
  const days = byDay(meetings, (m) => startDate(m.startsAt), now);
  return (
    <section className="hd-page__section" aria-labelledby="hd-coming-up">
      <h2 className="hd-page__heading" id="hd-coming-up">
        Coming up
      </h2>
      {days.length === 0 ? (
        <button type="button" className="hd-page__blank" onClick={() => schedule({})}>
          <strong>Nothing on the calendar</strong>
          <span>Schedule a huddle and it shows here, with who's coming.</span>
        </button>
      ) : (
        days.map((day) => (
          <div key={day.key} className="hd-page__day">
            <h3 className="hd-page__dayhead">{day.label}</h3>
            <ul className="hd-page__list">
              {day.items.map((m) => (
                <MeetingRow key={m.id} meeting={m} now={now} />
              ))}
            </ul>
          </div>
        ))
      )}
    </section>
  );
}

function MeetingRow({ meeting: m, now }: { meeting: Meeting; now: Date }) {
  const ws = useWorkspace();
  const huddles = useHuddles();
  const { api, upsert, schedule } = useMeetings();
  const toast = useToast();
  const copy = useCopyText();
  const viewerId = ws.me?.id ?? "";
  const conversation = ws.state.conversations.get(m.roomId);
  const place = roomPlace(conversation, ws.state.members, viewerId);
  const host = m.hostId === viewerId;
  const invited = m.invitees.some((i) => i.memberId === viewerId);
  const start = startDate(m.startsAt);
  const soon = start.getTime() - now.getTime() < SOON_MS;
  const joinable = isJoinable(m, now, !!m.huddleId && huddles.live.has(m.huddleId));

  const where = [
    conversation ? place : "You're a guest",
    repetitionPhrase(m.repeat),
    otherZonePhrase(m),
  ]
    .filter(Boolean)
    .join(" · ");

  const copyLink = async () => {
    if (!m.link) return;
    toast((await copy(m.link)) ? "Link copied." : "Couldn't copy the link.");
  };
  const cancel = async () => {
    try {
      upsert(await api.cancel(m.id));
      toast(isolated`Cancelled ${m.title}. Everyone invited has been told.`);
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    }
  };

  return (
    <li className="hd-row hd-row--meeting" data-soon={soon || undefined}>
      <span className="hd-row__when">
        <span className="hd-row__time">{timePhrase(start)}</span>
        <span className="hd-row__sub">{lengthPhrase(m.durationMinutes)}</span>
      </span>
      <span className="hd-row__main">
        <span className="hd-row__title">{m.title}</span>
        <span className="hd-row__line">{where}</span>
        {m.invitees.length > 0 ? (
          <Answers meeting={m} />
        ) : (
          <span className="hd-row__line">
            {host ? "You're hosting" : isolated`${ws.displayName(m.hostId)} is hosting`} ·{" "}
            {conversation?.kind === "room"
              ? `Open to everyone in ${place}`
              : "Nobody else invited yet"}
          </span>
        )}
        {invited && !host && <RsvpControl meeting={m} />}
      </span>
      <span className="hd-row__tools">
        {m.cardMessageId && conversation && (
          <Button
            size="sm"
            variant="ghost"
            onClick={() => huddles.open(m.roomId, m.cardMessageId!)}
          >
            Open {place}
          </Button>
        )}
        {m.link && (
          <Button size="sm" variant="ghost" icon="link" onClick={() => void copyLink()}>
            {m.linkGuests
              ? "Copy the link: anyone with it can ask to join"
              : "Copy the link (for the people invited)"}
          </Button>
        )}
        {canManage(m, viewerId) && (
          <>
            <Button size="sm" variant="ghost" onClick={() => schedule({ meeting: m })}>
              Edit
            </Button>
            <ConfirmButton
              size="sm"
              variant="ghost"
              confirmLabel="Cancel for everyone"
              onConfirm={() => void cancel()}
            >
              Cancel
            </ConfirmButton>
          </>
        )}
        {joinable ? (
          <JoinButton meeting={m} />
        ) : (
          <span className="hd-row__until">{untilPhrase(m.startsAt, now)}</span>
        )}
      </span>
    </li>
  );
}

const MARK: Record<Answerer["response"], string> = {
  yes: "going",
  maybe: "maybe",
  no: "can't",
  none: "no answer",
};

function Answers({ meeting }: { meeting: Meeting }) {
  const ws = useWorkspace();
  const [open, setOpen] = useState(false);
  const [all, setAll] = useState<ReadonlySet<string>>(new Set());
  const groups = answerGroups(meeting);
  const everyone = groups.flatMap((g) => g.people);
  const viewerId = ws.me?.id ?? "";
  const nameOf = (p: Answerer) =>
    p.memberId
      ? p.memberId === viewerId
        ? "You"
        : firstName(ws.displayName(p.memberId))
      : (p.email ?? "Guest");
  // Faces carry the whole name's initials, as everywhere else; "You" would read "Y".
  const faceName = (p: Answerer) => (p.memberId ? ws.displayName(p.memberId) : nameOf(p));
  return (
    <div className="hd-answers">
      <span className="hd-answers__summary">
        <span className="hd-answers__faces">
          {everyone.slice(0, 5).map((p, i) => (
            <span
              key={p.memberId ?? p.email ?? i}
              className="hd-answers__face"
              data-answer={p.response}
              title={`${nameOf(p)} · ${MARK[p.response]}`}
            >
              <Avatar {...personAvatar(ws.member(p.memberId), faceName(p))} size={20} />
            </span>
          ))}
        </span>
        {answersSummary(groups)}
        <Button size="sm" variant="link" onClick={() => setOpen(!open)} aria-expanded={open}>
          {open ? "Hide" : "Show everyone"}
        </Button>
      </span>
      {open &&
        groups.map((g) => {
          const { shown, more } = shownOf(g.people, all.has(g.name));
          return (
            <div key={g.name} className="hd-answers__group" role="group" aria-label={g.name}>
              <h4 className="hd-answers__head">{g.name}</h4>
              <ul className="hd-answers__people">
                {shown.map((p, i) => (
                  <li key={p.memberId ?? p.email ?? i}>
                    {nameOf(p)}
                    {p.host && <span className="hd-answers__host">host</span>}
                  </li>
                ))}
                {more > 0 && (
                  <li>
                    <Button
                      size="sm"
                      variant="link"
                      onClick={() => setAll(new Set([...all, g.name]))}
                    >
                      +{more} more
                    </Button>
                  </li>
                )}
              </ul>
            </div>
          );
        })}
    </div>
  );
}
