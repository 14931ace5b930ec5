import { Fragment, useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { errorText } from "../../lib/api";
import { Button, DateTimePicker, Field, Icon, Modal, TextInput, Toggle, useToast } from "../../ui";
import type { MessageRecord } from "../types";
import {
  enterFrom,
  initialAnswers,
  moveAnswer,
  newAnswer,
  removeEmpty,
  type Answer,
  type AnswerEdit,
} from "./answers";
import {
  MAX_ANSWER,
  MAX_DIALOG_ANSWERS,
  MAX_QUESTION,
  closingBounds,
  defaultClosing,
  draftProblem,
  tenAnswersHint,
} from "./poll";
import { PollView } from "./PollView";
import { useCommands } from "./useCommands";
import "./polls.css";

export interface PollDraftInput {
  question?: string;
  options?: readonly string[];
}

export interface PollDialogProps {
  roomId: string;
  /** The thread root when the poll goes into a thread. */
  parentId?: string | null;
  /** Where it posts, as the line "Posts in {where}" says it ("#design", "this thread"). */
  where: string;
  /** From /poll: the question and answers typed so far. */
  draft?: PollDraftInput;
  inline?: boolean;
  onClose: () => void;
  /** For tests: the clock. */
  now?: () => Date;
}

type SwitchName = "multiple" | "anonymous" | "closing" | "allowAdding";

const SWITCHES: readonly { name: SwitchName; label: string; detail: string }[] = [
  {
    name: "multiple",
    label: "Let people pick more than one",
    detail: "Each person can choose several answers.",
  },
  {
    name: "anonymous",
    label: "Anonymous votes",
    detail: "Only the counts show, to everyone, you included. It stays anonymous for good.",
  },
  {
    name: "closing",
    label: "Close automatically",
    detail: "Voting stops at the time you pick. The results stay.",
  },
  {
    name: "allowAdding",
    label: "Let others add answers",
    detail: "Anyone here can add one while it's open, up to 20 in all.",
  },
];

const systemNow = () => new Date();

/** "Create a poll": the question, its answers and switches, with a live preview. */
export function PollDialog({
  roomId,
  parentId = null,
  where,
  draft,
  inline,
  onClose,
  now = systemNow,
}: PollDialogProps) {
  const ids = useId();
  const commands = useCommands();
  const toast = useToast();
  const [question, setQuestion] = useState(() => (draft?.question ?? "").slice(0, MAX_QUESTION));
  const [answers, setAnswers] = useState<Answer[]>(() =>
    initialAnswers((draft?.options ?? []).map((o) => o.slice(0, MAX_ANSWER))),
  );
  const [switches, setSwitches] = useState<Record<SwitchName, boolean>>({
    multiple: false,
    anonymous: false,
    closing: false,
    allowAdding: false,
  });
  const { multiple, anonymous, closing, allowAdding } = switches;
  const [closesAt, setClosesAt] = useState<Date>(() => defaultClosing(now()));
  const [pickerError, setPickerError] = useState<string | null>(null);
  const [posting, setPosting] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [dragging, setDragging] = useState<number | null>(null);
  const inputs = useRef(new Map<number, HTMLInputElement>());
  const [focusKey, setFocusKey] = useState<number | null>(null);

  useEffect(() => {
    if (focusKey === null) return;
    inputs.current.get(focusKey)?.focus();
    setFocusKey(null);
  }, [focusKey]);

  const apply = (edit: AnswerEdit) => {
    setAnswers(edit.answers);
    setFocusKey(edit.answers[edit.focus]?.key ?? null);
  };

  const current = now();
  const bounds = closingBounds(current);
  const problem = draftProblem(
    { question, answers: answers.map((a) => a.text), closing, closesAt },
    current,
    pickerError,
  );

  const preview: MessageRecord = useMemo(
    () => ({
      id: "poll-preview",
      roomId,
      parentId,
      kind: "message",
      authorMemberId: null,
      body: "",
      createdAt: new Date(0).toISOString(),
      poll: {
        question: question.trim(),
        options: answers.map((a) => ({
          id: String(a.key),
          text: a.text.trim(),
          votes: 0,
          voterIds: [],
        })),
        multiple,
        anonymous,
        allowAdding,
        closesAt: closing ? closesAt.toISOString() : null,
        closedAt: null,
        closedBy: null,
        voters: 0,
      },
    }),
    [roomId, parentId, question, answers, multiple, anonymous, allowAdding, closing, closesAt],
  );

  const post = async () => {
    if (problem || posting) return;
    setPosting(true);
    setFailure(null);
    try {
      await commands.createPoll(roomId, {
        parentId,
        question: question.trim(),
        options: answers.map((a) => a.text.trim()).filter(Boolean),
        multiple,
        anonymous,
        allowAdding,
        closesAt: closing ? closesAt.toISOString() : null,
      });
      toast("Poll posted");
      onClose();
    } catch (error) {
      setFailure(`Couldn't post the poll: ${errorText(error)}`);
      setPosting(false);
    }
  };

  const onAnswerKey = (e: KeyboardEvent<HTMLInputElement>, i: number) => {
    if (e.key === "Enter") {
      e.preventDefault();
      apply(enterFrom(answers, i));
    } else if (e.altKey && (e.key === "ArrowUp" || e.key === "ArrowDown")) {
      e.preventDefault();
      apply(moveAnswer(answers, i, e.key === "ArrowUp" ? i - 1 : i + 1));
    } else if (e.key === "Backspace") {
      const edit = removeEmpty(answers, i);
      if (edit) {
        e.preventDefault();
        apply(edit);
      }
    }
  };

  const setText = (key: number, text: string) =>
    setAnswers((list) => list.map((a) => (a.key === key ? { ...a, text } : a)));

  return (
    <Modal
      onClose={onClose}
      header="Create a poll"
      width={820}
      inline={inline}
      footer={
        <>
          {(failure ?? problem) && (
            <span className="pm-poll-dialog__problem" role={failure ? "alert" : undefined}>
              {failure ?? problem}
            </span>
          )}
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!!problem || posting} onClick={() => void post()}>
            Post poll
          </Button>
        </>
      }
    >
      <p className="pm-poll-dialog__where">{`Posts in ${where}`}</p>
      <div className="pm-poll-dialog">
        <div className="pm-poll-dialog__form">
          <Field label="Question">
            <TextInput
              value={question}
              maxLength={MAX_QUESTION}
              placeholder="Where should the offsite be?"
              autoFocus
              onChange={(e) => setQuestion(e.target.value)}
            />
          </Field>
          <div className="pm-field" role="group" aria-labelledby={`${ids}-answers`}>
            <span className="pm-field__label" id={`${ids}-answers`}>
              Answers
            </span>
            <ol className="pm-poll-dialog__answers">
              {answers.map((answer, i) => (
                <li
                  key={answer.key}
                  className="pm-poll-dialog__answer"
                  data-dragging={dragging === i || undefined}
                  onDragOver={(e) => {
                    if (dragging === null) return;
                    e.preventDefault();
                    if (dragging !== i) {
                      setAnswers(moveAnswer(answers, dragging, i).answers);
                      setDragging(i);
                    }
                  }}
                  onDrop={(e) => {
                    e.preventDefault();
                    setDragging(null);
                  }}
                >
                  <span
                    className="pm-poll-dialog__grip"
                    draggable
                    title="Drag to reorder (or Alt+↑/↓)"
                    aria-hidden
                    onDragStart={(e) => {
                      e.dataTransfer.effectAllowed = "move";
                      e.dataTransfer.setData("text/plain", answer.text);
                      setDragging(i);
                    }}
                    onDragEnd={() => setDragging(null)}
                  >
                    <Icon name="grip-vertical" size={14} />
                  </span>
                  <input
                    className="pm-input"
                    ref={(el: HTMLInputElement | null) => {
                      if (el) inputs.current.set(answer.key, el);
                      else inputs.current.delete(answer.key);
                    }}
                    value={answer.text}
                    maxLength={MAX_ANSWER}
                    placeholder={`Answer ${i + 1}`}
                    aria-label={`Answer ${i + 1}`}
                    onChange={(e) => setText(answer.key, e.target.value)}
                    onKeyDown={(e) => onAnswerKey(e, i)}
                  />
                </li>
              ))}
            </ol>
          </div>
          {answers.length < MAX_DIALOG_ANSWERS ? (
            <Button
              variant="ghost"
              size="sm"
              icon="plus"
              onClick={() => {
                const added = newAnswer();
                setAnswers([...answers, added]);
                setFocusKey(added.key);
              }}
            >
              Add an answer
            </Button>
          ) : (
            <p className="pm-poll-dialog__hint">{tenAnswersHint(allowAdding)}</p>
          )}
          {SWITCHES.map(({ name, label, detail }) => (
            <Fragment key={name}>
              <Toggle
                label={label}
                detail={detail}
                checked={switches[name]}
                onChange={(on) => {
                  setSwitches((now) => ({ ...now, [name]: on }));
                  if (name === "closing") setPickerError(null);
                }}
              />
              {name === "closing" && closing && (
                <DateTimePicker
                  value={closesAt}
                  onChange={setClosesAt}
                  min={bounds.min}
                  max={bounds.max}
                  label="Closing time"
                  summary="Closes"
                  onInvalid={setPickerError}
                  now={now}
                />
              )}
            </Fragment>
          ))}
        </div>
        <div className="pm-poll-dialog__preview">
          <p className="pm-poll-dialog__preview-label">Preview</p>
          <PollView message={preview} preview />
        </div>
      </div>
    </Modal>
  );
}
