// "Schedule a huddle" / "Edit huddle": when, then who, then the meeting is created or saved.
import { useMemo, useState } from "react";
import { errorText } from "../../../lib/api";
import { hasFeature } from "../../../lib/api/features";
import { defaultLocale, formatWith, localZone } from "../../../lib/dates";
import { useWorkspace } from "../../../lib/live";
import { Button, Modal, useToast } from "../../../ui";
import { useNow } from "../../entry/useNow";
import { useHistory } from "../../page/useHistory";
import { useHuddles } from "../../provider";
import { useMeetings } from "../MeetingsProvider";
import { huddleCounts } from "../people";
import {
  PICK_SOMEONE,
  START_PASSED,
  notifyLabel,
  notifyShown,
  notifyTicked,
  savedMessage,
  titleToSend,
  whenLine,
} from "../schedule";
import { firstOverlap } from "../slots";
import type { ScheduleTarget } from "../types";
import { fieldsOf, repeatOfDraft, saveMeeting, startDraft, startFor, type Draft } from "./draft";
import { WhenStep } from "./WhenStep";
import { WhoStep } from "./WhoStep";
import "./schedule.css";

const CLOCK_MS = 15_000;

export interface ScheduleDialogProps {
  target: ScheduleTarget;
  onClose(): void;
}

export function ScheduleDialog({ target, onClose }: ScheduleDialogProps) {
  const ws = useWorkspace();
  const meetings = useMeetings();
  const huddles = useHuddles();
  const toast = useToast();
  const now = useNow(CLOCK_MS);
  const locale = defaultLocale();
  const viewerId = ws.me?.id ?? "";
  const original = "meeting" in target ? target.meeting : null;
  const roomId = original?.roomId ?? ("roomId" in target ? target.roomId : null);
  const room = roomId ? ws.state.conversations.get(roomId) : undefined;

  const [draft, setDraft] = useState<Draft>(() =>
    startDraft(original, {
      now: new Date(),
      userZone: localZone(),
      viewerId,
      roomName: room?.kind === "room" ? room.name : null,
    }),
  );
  const [step, setStep] = useState<"when" | "who">("when");
  const [notifyChoice, setNotifyChoice] = useState<boolean | null>(null);
  const [saving, setSaving] = useState(false);
  const history = useHistory(huddles.api, true);
  const counts = useMemo(
    () => huddleCounts(history.huddles, viewerId),
    [history.huddles, viewerId],
  );
  const change = (patch: Partial<Draft>) => setDraft((d) => ({ ...d, ...patch }));

  // An edit lives where it is; a new one in the conversation it was scheduled from.
  const lives = !!room && (!original || room.kind === "room");
  const place = room?.kind === "room" ? `#${room.name ?? ""}` : "this conversation";
  const conversation = lives && room ? { place, memberIds: room.memberIds ?? [] } : null;
  const links = hasFeature(ws.state.workspace, "huddle-links");

  const start = startFor(draft, original);
  const repeat = repeatOfDraft(draft);
  const passed = !original && (!start || start.getTime() <= now.getTime());
  const nobody = !conversation && draft.chosen.length === 0;
  const others = meetings.upcoming;
  const overlap = start ? firstOverlap(start, draft.length, others, original?.id) : null;
  const names = draft.chosen.map((id) => ws.displayName(id));
  const title = titleToSend(draft.title, names);
  const day = formatWith(draft.day, locale, { weekday: "long", day: "numeric", month: "long" });
  const when = start ? whenLine(start, draft.length, repeat, overlap, draft.zone, locale) : "";

  const timing = start && {
    startsAt: start.toISOString(),
    durationMinutes: draft.length,
    timeZone: draft.zone,
    repeat,
  };
  const notify = {
    shown: notifyShown(draft.chosen.length, original, viewerId),
    label: notifyLabel(!!original),
    checked: notifyChoice ?? (timing ? notifyTicked(original, timing) : false),
    onChange: setNotifyChoice,
  };

  const save = async () => {
    if (!start || saving || passed || nobody) return;
    setSaving(true);
    const told = notify.shown && notify.checked;
    const before = original
      ? original.invitees.flatMap((i) =>
          i.memberId && i.memberId !== viewerId ? [i.memberId] : [],
        )
      : [];
    const fields = fieldsOf(draft, {
      start,
      names,
      links,
      notify: told,
      keepUntil: original?.repeatUntil,
    });
    const result = await saveMeeting(meetings.api, {
      original,
      fields,
      roomId: lives ? roomId : null,
      chosen: draft.chosen,
      before,
    });
    if (result.meeting) meetings.upsert(result.meeting);
    setSaving(false);
    if (result.error) {
      toast(errorText(result.error), { tone: "danger" });
      return;
    }
    toast(savedMessage(result.meeting!, !!original, told, new Date()), { tone: "ok" });
    onClose();
  };

  const footer =
    step === "when" ? (
      <div className="hd-sched__foot">
        <span className="hd-sched__summary" data-passed={passed || undefined}>
          {passed ? (
            START_PASSED
          ) : (
            <>
              <strong>{day}</strong> {when}
            </>
          )}
        </span>
        {original && (
          <Button variant="secondary" disabled={saving || nobody} onClick={() => void save()}>
            Save
          </Button>
        )}
        <Button disabled={passed || !start} onClick={() => setStep("who")}>
          Who&apos;s coming
        </Button>
      </div>
    ) : (
      <div className="hd-sched__foot">
        <span className="hd-sched__summary">
          {nobody ? PICK_SOMEONE : `${draft.chosen.length} invited`}
        </span>
        <Button variant="ghost" onClick={() => setStep("when")}>
          Back
        </Button>
        <Button disabled={saving || passed || nobody || !start} onClick={() => void save()}>
          {original ? "Save" : "Schedule it"}
        </Button>
      </div>
    );

  return (
    <Modal
      width={680}
      header={original ? "Edit huddle" : "Schedule a huddle"}
      onClose={onClose}
      closeOnScrim={false}
      footer={footer}
      className="hd-sched"
    >
      <ol className="hd-sched__steps" aria-label="Steps">
        <li aria-current={step === "when" ? "step" : undefined}>When</li>
        <li aria-current={step === "who" ? "step" : undefined}>Who</li>
      </ol>
      {step === "when" ? (
        <WhenStep
          draft={draft}
          onChange={change}
          original={original}
          others={others}
          now={now}
          locale={locale}
        />
      ) : (
        <WhoStep
          draft={draft}
          onChange={change}
          recap={`${day}, ${when.split(" · ")[0]} · ${title}`}
          onBack={() => setStep("when")}
          conversation={conversation}
          counts={counts}
          displayName={(id) => ws.displayName(id)}
          links={links}
          linkGuests={!!ws.capabilities.huddleLinkGuests}
          notify={notify}
        />
      )}
    </Modal>
  );
}
