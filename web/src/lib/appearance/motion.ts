// The motion choice rewrites every prefers-reduced-motion condition in the page's style sheets.
import type { Motion } from "./settings";

const REDUCE = /\(\s*prefers-reduced-motion\s*:\s*reduce\s*\)/gi;
const NO_PREF = /\(\s*prefers-reduced-motion\s*:\s*no-preference\s*\)/gi;

/** A media condition as the choice reads it; "system" is the text as written. */
export function rewriteCondition(written: string, motion: Motion): string {
  if (motion === "system") return written;
  const yes = "(min-width: 0px)";
  const no = "not all";
  const out = written
    .replace(REDUCE, motion === "reduce" ? yes : "(max-width: -1px)")
    .replace(NO_PREF, motion === "reduce" ? "(max-width: -1px)" : yes);
  // A condition that is only "always" or "never" is written as all or not all.
  if (/^\s*\(min-width: 0px\)\s*$/.test(out)) return "all";
  if (/^\s*\(max-width: -1px\)\s*$/.test(out)) return no;
  return out;
}

const written = new WeakMap<CSSMediaRule, string>();

function rewriteRules(rules: CSSRuleList, motion: Motion): void {
  for (const r of Array.from(rules)) {
    if (typeof CSSMediaRule !== "undefined" && r instanceof CSSMediaRule) {
      const original = written.get(r) ?? r.media.mediaText;
      if (/prefers-reduced-motion/i.test(original)) {
        written.set(r, original);
        const next = rewriteCondition(original, motion);
        if (r.media.mediaText !== next) r.media.mediaText = next;
      }
      rewriteRules(r.cssRules, motion);
    }
  }
}

/** Rewrites every readable style sheet of the document; other origins are skipped. */
export function rewriteMotion(doc: Document, motion: Motion): void {
  for (const sheet of Array.from(doc.styleSheets)) {
    let rules: CSSRuleList;
    try {
      rules = sheet.cssRules;
    } catch {
      continue;
    }
    rewriteRules(rules, motion);
  }
}

const watchers = new WeakMap<Document, MutationObserver>();

/**
 * Applies the choice to the document and, once a non-system choice was made, watches its head
 * for new or changed styles and repeats the rewrite on the next frame.
 */
export function applyMotion(doc: Document, motion: Motion, current: () => Motion): void {
  rewriteMotion(doc, motion);
  if (motion === "system" || watchers.has(doc) || typeof MutationObserver === "undefined") return;
  let queued = false;
  const again = () => {
    if (queued) return;
    queued = true;
    const view = doc.defaultView;
    const run = () => {
      queued = false;
      rewriteMotion(doc, current());
    };
    if (view?.requestAnimationFrame) view.requestAnimationFrame(run);
    else setTimeout(run, 0);
  };
  const observer = new MutationObserver(again);
  observer.observe(doc.head, { childList: true, subtree: true, characterData: true });
  doc.head.addEventListener("load", again, true);
  watchers.set(doc, observer);
}
