// The answer list of the poll dialog: what Enter, Alt+arrows and Backspace do to it.
import { MAX_DIALOG_ANSWERS, MIN_DIALOG_ANSWERS } from "./poll";

export interface Answer {
  key: number;
  text: string;
}

export interface AnswerEdit {
  answers: Answer[];
  /** The index to focus afterwards. */
  focus: number;
}

let nextKey = 1;

export function newAnswer(text = ""): Answer {
  return { key: nextKey++, text };
}

/** The draft's answers (at most ten), always at least two fields. */
export function initialAnswers(texts: readonly string[] = []): Answer[] {
  const answers = texts.slice(0, MAX_DIALOG_ANSWERS).map((t) => newAnswer(t));
  while (answers.length < MIN_DIALOG_ANSWERS) answers.push(newAnswer());
  return answers;
}

/** Enter: the next empty answer below, else a new one right after while there is room, else the next. */
export function enterFrom(answers: readonly Answer[], i: number): AnswerEdit {
  const empty = answers.findIndex((a, j) => j > i && !a.text.trim());
  if (empty >= 0) return { answers: [...answers], focus: empty };
  if (answers.length < MAX_DIALOG_ANSWERS) {
    const out = [...answers];
    out.splice(i + 1, 0, newAnswer());
    return { answers: out, focus: i + 1 };
  }
  return { answers: [...answers], focus: Math.min(i + 1, answers.length - 1) };
}

/** Moves an answer to another place in the list. */
export function moveAnswer(answers: readonly Answer[], from: number, to: number): AnswerEdit {
  if (to < 0 || to >= answers.length || from === to) return { answers: [...answers], focus: from };
  const out = [...answers];
  const [moved] = out.splice(from, 1);
  out.splice(to, 0, moved!);
  return { answers: out, focus: to };
}

/** Backspace in an empty answer takes it out while more than two stand; null when it stays. */
export function removeEmpty(answers: readonly Answer[], i: number): AnswerEdit | null {
  if (answers[i]?.text !== "" || answers.length <= MIN_DIALOG_ANSWERS) return null;
  const out = answers.filter((_, j) => j !== i);
  return { answers: out, focus: Math.max(0, i - 1) };
}
