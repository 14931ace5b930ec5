import { useEffect, useRef, useState } from "react";
import { errorText } from "../../lib/api";
import type { PollChoices } from "../../lib/api/commands";
import { firstName } from "../../lib/dates";
import { displayName, useLive, useLiveWorkspace } from "../../lib/live";
import { Avatar, Icon, personAvatar, useToast } from "../../ui";
import type { MessageRecord, Poll, PollOption } from "../types";
import {
  MAX_ANSWER,
  canAddAnswer,
  canTakeOut,
  closingTag,
  footText,
  isClosed,
  optionShare,
  optionTitle,
  voteSignature,
} from "./poll";
import { useRowState } from "../row/rowState";
import { useCommands } from "./useCommands";
import "./polls.css";

export interface PollViewProps {
  message: MessageRecord;
  /** The dialog's live preview: nothing can be clicked and nothing is fetched. */
  preview?: boolean;
}

const FACES = 3;

/** The viewer's choices: from the voters, or for an anonymous poll from the server. */
function useMine(message: MessageRecord, poll: Poll, viewerId: string, preview: boolean) {
  const commands = useCommands();
  // Kept above the row, so a row drawn again shows the choice until the server's answer.
  const [anonymousMine, setAnonymousMine] = useRowState<string[]>(
    preview ? undefined : message.id,
    "pollMine",
    [],
  );
  const ticket = useRef(0);
  const anonymous = !!poll.anonymous && !preview;
  const signature = voteSignature(poll);

  // Read again whenever any count changes: someone's vote may have been the viewer's own.
  useEffect(() => {
    if (!anonymous) return;
    const mine = ++ticket.current;
    commands.poll(message.id).then(
      (answer) => {
        if (mine === ticket.current) setAnonymousMine(answer.mine);
      },
      () => {},
    );
  }, [anonymous, commands, message.id, signature, setAnonymousMine]);

  const take = (answer: PollChoices) => {
    ticket.current += 1;
    setAnonymousMine(answer.mine);
  };
  const mine = anonymous
    ? anonymousMine
    : poll.options.filter((o) => viewerId && o.voterIds?.includes(viewerId)).map((o) => o.id);
  return { mine, take };
}

/** A poll in a message (or the dialog's preview of one). */
export function PollView({ message, preview = false }: PollViewProps) {
  const poll = message.poll;
  if (!poll || !Array.isArray(poll.options)) return null;
  return <PollBody message={message} poll={poll} preview={preview} />;
}

function PollBody({
  message,
  poll,
  preview,
}: {
  message: MessageRecord;
  poll: Poll;
  preview: boolean;
}) {
  const live = useLiveWorkspace();
  const members = useLive((s) => s.members);
  const commands = useCommands();
  const toast = useToast();
  const viewerId = live.viewer.memberId;
  const { mine, take } = useMine(message, poll, viewerId, preview);
  const [busy, setBusy] = useState(false);
  // An answer being typed outlives the row's element.
  const [adding, setAdding] = useRowState<string | null>(
    preview ? undefined : message.id,
    "pollAnswer",
    null,
  );

  const closed = isClosed(poll);
  const voted = mine.length > 0;
  const isAuthor = !preview && !!viewerId && message.authorMemberId === viewerId;

  const run = async (call: () => Promise<PollChoices>): Promise<boolean> => {
    setBusy(true);
    try {
      const answer = await call();
      if (poll.anonymous) take(answer);
      return true;
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
      return false;
    } finally {
      setBusy(false);
    }
  };

  const vote = (option: PollOption) => {
    const chosen = mine.includes(option.id);
    void run(() =>
      poll.multiple
        ? commands.vote(message.id, option.id, !chosen)
        : commands.vote(message.id, chosen ? null : option.id),
    );
  };

  const submitAnswer = async (text: string) => {
    const trimmed = text.trim();
    if (!trimmed) {
      setAdding(null);
      return;
    }
    if (await run(() => commands.addPollOption(message.id, trimmed))) setAdding(null);
  };

  const classes = ["pm-poll"];
  if (!closed && !voted) classes.push("pm-poll--needs");
  if (closed) classes.push("pm-poll--closed");
  if (preview) classes.push("pm-poll--preview");
  const tag = closingTag(poll, new Date());
  const closer = poll.closedBy ? firstName(displayName(members, poll.closedBy)) : null;

  return (
    <section className={classes.join(" ")} aria-label="Poll">
      <header className="pm-poll__head">
        <h3 className="pm-poll__question">{poll.question || (preview ? "Your question" : "")}</h3>
        <div className="pm-poll__tags">
          {poll.multiple && <span className="pm-poll__tag">Multiple answers</span>}
          {poll.anonymous && <span className="pm-poll__tag">Anonymous</span>}
          {tag && <span className="pm-poll__tag">{tag}</span>}
        </div>
      </header>
      <ul className="pm-poll__options">
        {poll.options.map((option) => {
          const chosen = mine.includes(option.id);
          const voterIds = poll.anonymous ? [] : (option.voterIds ?? []);
          const share = optionShare(poll, option);
          return (
            <li key={option.id} className="pm-poll__row">
              <button
                type="button"
                className={`pm-poll__option${chosen ? " pm-poll__option--mine" : ""}`}
                aria-pressed={chosen}
                disabled={busy || closed || preview}
                title={optionTitle(
                  poll,
                  option,
                  voterIds.map((id) => displayName(members, id)),
                )}
                onClick={() => vote(option)}
              >
                <span className="pm-poll__bar" style={{ width: `${share}%` }} aria-hidden />
                <span className="pm-poll__check" aria-hidden>
                  {chosen && <Icon name="check" size={14} />}
                </span>
                <span className="pm-poll__text">{option.text || "Answer"}</span>
                {voterIds.length > 0 && (
                  <span className="pm-poll__faces" aria-hidden>
                    {voterIds.slice(0, FACES).map((id) => {
                      const person = members.get(id);
                      return (
                        <Avatar
                          key={id}
                          size={18}
                          kind={person?.kind === "agent" ? "agent" : "human"}
                          {...personAvatar(person, displayName(members, id))}
                        />
                      );
                    })}
                  </span>
                )}
                <span className="pm-poll__count">{option.votes || 0}</span>
              </button>
              {isAuthor && canTakeOut(poll, option) && (
                <button
                  type="button"
                  className="pm-poll__remove"
                  aria-label={`Take out “${option.text}”`}
                  title={`Take out “${option.text}”`}
                  disabled={busy}
                  onClick={() => void run(() => commands.removePollOption(message.id, option.id))}
                >
                  <Icon name="x" size={14} />
                </button>
              )}
            </li>
          );
        })}
      </ul>
      {!preview &&
        canAddAnswer(poll) &&
        (adding === null ? (
          <button type="button" className="pm-poll__add" onClick={() => setAdding("")}>
            <Icon name="plus" size={14} /> Add an answer
          </button>
        ) : (
          <input
            className="pm-poll__new"
            placeholder="Another answer"
            aria-label="Another answer"
            maxLength={MAX_ANSWER}
            value={adding}
            disabled={busy}
            autoFocus
            onChange={(e) => setAdding(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Enter") {
                e.preventDefault();
                void submitAnswer(adding);
              } else if (e.key === "Escape") {
                e.preventDefault();
                e.stopPropagation();
                setAdding(null);
              }
            }}
          />
        ))}
      <footer className="pm-poll__foot">
        <span>{footText(poll, voted, closer)}</span>
        {isAuthor && (
          <button
            type="button"
            className="pm-poll__close"
            disabled={busy}
            onClick={() => void run(() => commands.closePoll(message.id, closed))}
          >
            {closed ? "Reopen" : "Close poll"}
          </button>
        )}
      </footer>
    </section>
  );
}
