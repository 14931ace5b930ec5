// Blocks whose state the server keeps for everyone: polls and quizzes, checklists, approvals,
// claims, invitations and surveys. Each reads `blockState` and redraws with the message.
import { useState } from "react";
import { stampWithTime } from "../../lib/dates";
import { Avatar, Button, Field, Modal, TextArea, personAvatar } from "../../ui";
import type { Block } from "../types";
import { useBlocksEnv } from "./env";
import { fieldsOf, FormBody } from "./forms";
import {
  approvalHint,
  decisionsOf,
  nextVote,
  placesLeft,
  pollFoot,
  rsvpCounts,
  whole,
  type RsvpAnswer,
} from "./logic";
import { listOf, Pill, str } from "./parts";

interface BlockProps {
  block: Block;
  id: string;
}

function stringsOf(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : [];
}

function localWhen(value: unknown): string | null {
  const text = str(value);
  return text ? stampWithTime(text) || null : null;
}

/** The viewer's name in a sentence: "You", else the member's name. */
function useNameOf() {
  const env = useBlocksEnv();
  return (id: string) =>
    id === env.viewer.memberId ? "You" : (env.member(id)?.displayName ?? "Someone");
}

// ---- Poll and quiz ----

export function PollBlock({ block, id }: BlockProps) {
  const env = useBlocksEnv();
  const state = env.stateOf(id);
  const quiz = block.type === "quiz";
  const options = stringsOf(block.options);
  const votes = Array.isArray(state?.votes) ? (state.votes as unknown[]) : [];
  const voters = Array.isArray(state?.voters) ? (state.voters as unknown[]) : null;
  const [clicked, setClicked] = useState<number[]>([]);
  const mine = voters
    ? options.map((_, i) => i).filter((i) => stringsOf(voters[i]).includes(env.viewer.memberId))
    : clicked;
  const closed = state?.closed === true;
  const multiple = !quiz && block.multiple === true;
  const answered = mine.length > 0;
  const locked = closed || env.readOnly || (quiz && answered);
  const counts = options.map((_, i) => (typeof votes[i] === "number" ? (votes[i] as number) : 0));
  const total = counts.reduce((a, b) => a + b, 0);
  const showResults = answered || closed;
  const correct = typeof block.correct === "number" ? block.correct : -1;
  const busy = env.busy === `${id}/vote`;

  const vote = async (option: number) => {
    if (locked || busy) return;
    const next = quiz ? [option] : nextVote(mine, option, multiple);
    if (await env.change(id, { op: "vote", options: next })) setClicked(next);
  };

  return (
    <div className="pm-blocks__poll" data-kind={block.type}>
      <div className="pm-blocks__title">
        {quiz ? `Quiz: ${str(block.question)}` : str(block.question)}
      </div>
      <div className="pm-blocks__poll-options">
        {options.map((text, i) => {
          const picked = mine.includes(i);
          const mark =
            quiz && answered ? (i === correct ? "right" : picked ? "wrong" : undefined) : undefined;
          return (
            <button
              key={i}
              type="button"
              className="pm-blocks__poll-option"
              aria-pressed={picked}
              data-mark={mark}
              disabled={locked || busy}
              onClick={() => void vote(i)}
            >
              <span className="pm-blocks__poll-text">{text}</span>
              {showResults && (
                <>
                  <span
                    className="pm-blocks__poll-bar"
                    style={{ width: `${whole(counts[i]!, total)}%` }}
                    aria-hidden="true"
                  />
                  <span className="pm-blocks__poll-share">{whole(counts[i]!, total)}%</span>
                </>
              )}
            </button>
          );
        })}
      </div>
      {quiz && answered && (
        <div className="pm-blocks__quiz-verdict">
          {mine.includes(correct) ? "Right." : "Not quite."}
          {str(block.explanation) && ` ${str(block.explanation)}`}
        </div>
      )}
      <div className="pm-blocks__foot">
        {pollFoot({
          total,
          multiple,
          anonymous: !quiz && block.anonymous === true,
          closed,
          closes: quiz ? null : localWhen(block.closesAt),
        })}
      </div>
    </div>
  );
}

// ---- Checklist ----

export function ChecklistBlock({ block, id }: BlockProps) {
  const env = useBlocksEnv();
  const nameOf = useNameOf();
  const state = env.stateOf(id);
  const doneMap =
    state?.done && typeof state.done === "object"
      ? (state.done as Record<string, { by?: string } | undefined>)
      : null;
  const items = listOf<{ id?: unknown; text?: unknown; done?: unknown; assignee?: unknown }>(
    block.items,
  );
  const isDone = (item: (typeof items)[number]) =>
    doneMap ? !!doneMap[str(item.id)] : item.done === true;
  const count = items.filter(isDone).length;
  return (
    <div className="pm-blocks__checklist">
      {str(block.title) && <div className="pm-blocks__title">{str(block.title)}</div>}
      <div
        className="pm-blocks__progress"
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={items.length}
        aria-valuenow={count}
      >
        <span style={{ width: `${whole(count, items.length)}%` }} />
      </div>
      <div className="pm-blocks__foot">
        {count} of {items.length} done
      </div>
      <ul>
        {items.map((item, i) => {
          const itemId = str(item.id);
          const done = isDone(item);
          const by = doneMap?.[itemId]?.by;
          const who = done
            ? by
              ? by === env.viewer.memberId
                ? "you"
                : nameOf(by)
              : ""
            : str(item.assignee)
              ? nameOf(str(item.assignee))
              : "";
          return (
            <li key={itemId || i} className="pm-blocks__check" data-done={done || undefined}>
              <label>
                <input
                  type="checkbox"
                  checked={done}
                  disabled={env.readOnly || env.busy === `${id}/check`}
                  onChange={() =>
                    void env.change(id, { op: "check", item: itemId, done: !done }, `${id}/check`)
                  }
                />
                <span className="pm-blocks__check-text">{str(item.text)}</span>
              </label>
              {who && <span className="pm-blocks__check-who">{who}</span>}
            </li>
          );
        })}
      </ul>
    </div>
  );
}

// ---- Approval ----

const OUTCOME_TONES: Record<string, string> = { approved: "success", rejected: "danger" };

export function ApprovalBlock({ block, id }: BlockProps) {
  const env = useBlocksEnv();
  const nameOf = useNameOf();
  const [asking, setAsking] = useState(false);
  const state = env.stateOf(id);
  const decisions = decisionsOf(state);
  const approvers = stringsOf(block.approvers);
  const outcome = str(state?.outcome);
  const me = env.viewer.memberId;
  const required = typeof block.required === "number" ? block.required : 1;
  const approved = decisions.filter((d) => d.decision === "approve").length;
  const rows = approvers.length ? approvers : decisions.map((d) => d.member);
  const decided = decisions.some((d) => d.member === me);
  const mayDecide = approvers.length === 0 || approvers.includes(me);
  const busy = env.busy?.startsWith(`${id}/`) ?? false;
  return (
    <div className="pm-blocks__approval">
      {str(block.title) && <div className="pm-blocks__title">{str(block.title)}</div>}
      {str(block.text) && <div className="pm-blocks__approval-text">{str(block.text)}</div>}
      <div className="pm-blocks__foot">
        {approvalHint({
          outcome,
          required,
          approvers,
          approvedCount: approved,
          until: localWhen(block.expiresAt),
        })}
      </div>
      <ul className="pm-blocks__approvers">
        {rows.map((member) => {
          const d = decisions.find((x) => x.member === member);
          const verdict = !d
            ? "Waiting"
            : d.decision === "approve"
              ? "✓ Approved"
              : d.decision === "reject"
                ? `✕ Rejected${d.reason ? ` · “${d.reason}”` : ""}`
                : "Waiting";
          return (
            <li key={member}>
              <span className="pm-blocks__approver">{nameOf(member)}</span>
              <span className="pm-blocks__verdict">{verdict}</span>
            </li>
          );
        })}
      </ul>
      {outcome ? (
        <Pill tone={OUTCOME_TONES[outcome] ?? "warning"}>
          {outcome[0]!.toUpperCase() + outcome.slice(1)}
        </Pill>
      ) : decided ? null : mayDecide ? (
        <div className="pm-blocks__actions">
          <Button
            size="sm"
            disabled={busy || env.readOnly}
            onClick={() => void env.change(id, { op: "approve" })}
          >
            Approve
          </Button>
          <Button
            size="sm"
            variant="secondary"
            disabled={busy || env.readOnly}
            onClick={() => setAsking(true)}
          >
            Reject…
          </Button>
        </div>
      ) : (
        <div className="pm-blocks__foot">Waiting on the approvers.</div>
      )}
      {asking && (
        <RejectDialog
          required={block.reasonRequired === true}
          busy={busy}
          onCancel={() => setAsking(false)}
          onReject={async (reason) => {
            if (await env.change(id, { op: "reject", reason })) setAsking(false);
          }}
        />
      )}
    </div>
  );
}

function RejectDialog({
  required,
  busy,
  onCancel,
  onReject,
}: {
  required: boolean;
  busy: boolean;
  onCancel: () => void;
  onReject: (reason: string) => void;
}) {
  const [reason, setReason] = useState("");
  const blocked = busy || (required && !reason.trim());
  return (
    <Modal width={420} header="Why reject?" onClose={onCancel}>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          if (!blocked) onReject(reason.trim());
        }}
      >
        <Field label={required ? "Reason" : "Reason (optional)"}>
          <TextArea rows={3} value={reason} autoFocus onChange={(e) => setReason(e.target.value)} />
        </Field>
        <div className="pm-blocks__form-foot">
          <Button variant="secondary" onClick={onCancel}>
            Cancel
          </Button>
          <Button type="submit" variant="danger" disabled={blocked}>
            Reject
          </Button>
        </div>
      </form>
    </Modal>
  );
}

// ---- Claim ----

export function ClaimBlock({ block, id }: BlockProps) {
  const env = useBlocksEnv();
  const nameOf = useNameOf();
  const claimed = env.stateOf(id)?.claimedBy as { member?: unknown } | undefined;
  const by = str(claimed?.member);
  return (
    <div className="pm-blocks__claim">
      {str(block.text) && <div className="pm-blocks__claim-text">{str(block.text)}</div>}
      {by ? (
        <span className="pm-blocks__chip">
          <Avatar {...personAvatar(env.member(by), nameOf(by))} size={18} />
          <span>{nameOf(by)} took it</span>
        </span>
      ) : (
        <Button
          size="sm"
          disabled={env.readOnly || env.busy === `${id}/claim`}
          onClick={() => void env.change(id, { op: "claim" })}
        >
          I'll take it
        </Button>
      )}
    </div>
  );
}

// ---- RSVP ----

const RSVP_CHOICES: { answer: RsvpAnswer; label: string }[] = [
  { answer: "going", label: "Going" },
  { answer: "maybe", label: "Maybe" },
  { answer: "no", label: "Can't" },
];

export function RsvpBlock({ block, id }: BlockProps) {
  const env = useBlocksEnv();
  const state = env.stateOf(id);
  const counts = rsvpCounts(state);
  const mine = (state?.rsvp as Record<string, unknown> | undefined)?.[env.viewer.memberId];
  const limit = typeof block.limit === "number" && block.limit > 0 ? block.limit : null;
  return (
    <div className="pm-blocks__rsvp">
      {str(block.title) && <div className="pm-blocks__title">{str(block.title)}</div>}
      {str(block.when) && <div className="pm-blocks__rsvp-when">{str(block.when)}</div>}
      <div className="pm-blocks__actions">
        {RSVP_CHOICES.map(({ answer, label }) => (
          <Button
            key={answer}
            size="sm"
            variant={mine === answer ? "primary" : "secondary"}
            aria-pressed={mine === answer}
            disabled={env.readOnly || env.busy === `${id}/rsvp`}
            onClick={() => void env.change(id, { op: "rsvp", answer })}
          >
            {label} · {counts[answer]}
          </Button>
        ))}
      </div>
      {limit !== null && <div className="pm-blocks__foot">{placesLeft(limit, counts.going)}</div>}
    </div>
  );
}

// ---- Survey ----

function answeredCount(value: unknown): number {
  if (typeof value === "number") return value;
  if (Array.isArray(value)) return value.length;
  if (value && typeof value === "object") return Object.keys(value).length;
  return 0;
}

export function SurveyBlock({ block, id }: BlockProps) {
  const env = useBlocksEnv();
  const state = env.stateOf(id);
  const closed = state?.closed === true;
  const n = answeredCount(state?.answers);
  const fields = fieldsOf(block.fields);
  return (
    <div className="pm-blocks__survey">
      {str(block.title) && <div className="pm-blocks__title">{str(block.title)}</div>}
      {closed ? (
        <div className="pm-blocks__foot">Closed · {n} answered</div>
      ) : (
        <>
          <FormBody
            fields={fields}
            blockId={id}
            submitText="Send"
            busyKey={`${id}/answer`}
            onSubmit={() => void env.submitSurvey(id, fields)}
          />
          <div className="pm-blocks__foot">
            {n} answered{block.anonymous === true ? " · anonymous" : ""}
          </div>
        </>
      )}
    </div>
  );
}
