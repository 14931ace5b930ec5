// Names, titles and file names come from people and servers and may be written right to left
// or carry direction controls. Put into an English sentence as they are, "txt.exe" with a
// right-to-left override reads "exe.txt" and turns the words after it around too. Isolating
// the name keeps whatever it holds inside it.

/**
 * Characters that can change the order of the text around them: letters of the scripts
 * written right to left (and their presentation forms), the right-to-left mark, and the
 * embedding, override and isolate controls.
 */
const TURNING =
  /[\u0590-\u08ff\u200f\u202a-\u202e\u2066-\u2069\ufb1d-\ufdff\ufe70-\ufefe\u{10800}-\u{10fff}\u{1e800}-\u{1efff}]/u;

/** Whether `text` could reorder a left-to-right sentence it sits in. */
export function needsIsolation(text: string): boolean {
  return TURNING.test(text);
}

const FIRST_STRONG_ISOLATE = "\u2068";
const POP_DIRECTIONAL_ISOLATE = "\u2069";

/**
 * `text` between first-strong-isolate and pop-directional-isolate marks when it could
 * reorder what is around it; else `text` unchanged. For plain strings shown as text (toasts,
 * headers, option labels), where markup can't go.
 */
export function isolateText(text: string): string {
  return needsIsolation(text) ? FIRST_STRONG_ISOLATE + text + POP_DIRECTIONAL_ISOLATE : text;
}

/**
 * A template tag that isolates every value put into the sentence:
 * isolated`${name} is paused. Requests wait.`
 */
export function isolated(strings: TemplateStringsArray, ...values: unknown[]): string {
  let out = strings[0] ?? "";
  values.forEach((value, i) => {
    out += isolateText(String(value)) + (strings[i + 1] ?? "");
  });
  return out;
}
