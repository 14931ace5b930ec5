// The tokenizer: at each position the grammar's rules are tried in order with sticky
// expressions, so nothing is sliced and every character is looked at a bounded number of times.
import { grammarFor, type Grammar, type Rule } from "./grammars";
import type { Token } from "./kinds";

// A letter, "_" or "$", then word characters or "$".
const IDENTIFIER = /[\p{L}_$][\p{L}\p{N}_$]*/uy;

/** ASCII codes that may be inside an identifier: letters, digits, "_" and "$". */
const WORD: boolean[] = Array.from({ length: 128 }, (_, c) => /[\w$]/.test(String.fromCharCode(c)));

/** Where the identifier at `pos` ends; `pos` when none starts there. */
function identifierEnd(text: string, pos: number): number {
  IDENTIFIER.lastIndex = pos;
  return IDENTIFIER.test(text) ? IDENTIFIER.lastIndex : pos;
}

interface Prepared {
  /** Rules per ASCII character code that may start them, in the grammar's order. */
  byFirst: Rule[][];
  /** Rules for any other character. */
  other: Rule[];
  /** Keywords by first character and length, so most words are ruled out without a copy. */
  keywords: Map<number, string[]>;
  ignoreCase: boolean;
}

const prepared = new WeakMap<Grammar, Prepared>();

function prepare(grammar: Grammar): Prepared {
  const known = prepared.get(grammar);
  if (known) return known;
  const byFirst: Rule[][] = [];
  for (let code = 0; code < 128; code++) {
    const c = String.fromCharCode(code);
    byFirst.push(grammar.rules.filter((r) => r.first === undefined || r.first.includes(c)));
  }
  const other = grammar.rules.filter((r) => r.first === undefined);
  const ignoreCase = grammar.ignoreCase === true;
  const keywords = new Map<number, string[]>();
  for (const word of grammar.keywords ?? []) {
    const w = ignoreCase ? word.toLowerCase() : word;
    const key = bucket(w.charCodeAt(0), w.length);
    keywords.set(key, [...(keywords.get(key) ?? []), w]);
  }
  const value = { byFirst, other, keywords, ignoreCase };
  prepared.set(grammar, value);
  return value;
}

function bucket(first: number, length: number): number {
  return first * 64 + Math.min(length, 63);
}

function isKeyword(g: Prepared, text: string, from: number, to: number): boolean {
  if (g.keywords.size === 0) return false;
  if (g.ignoreCase) {
    const word = text.slice(from, to).toLowerCase();
    return g.keywords.get(bucket(word.charCodeAt(0), word.length))?.includes(word) ?? false;
  }
  const words = g.keywords.get(bucket(text.charCodeAt(from), to - from));
  return words?.some((w) => w.length === to - from && text.startsWith(w, from)) ?? false;
}

/** The text as tokens in the language's grammar; a language without one gives it plain. */
export function highlight(text: string, language: string): Token[] {
  const grammar = grammarFor(language);
  if (!grammar || text === "") return text === "" ? [] : [{ kind: null, text }];
  const g = prepare(grammar);
  const tokens: Token[] = [];
  let plainFrom = 0;
  function flushPlain(to: number) {
    if (to > plainFrom) tokens.push({ kind: null, text: text.slice(plainFrom, to) });
  }
  let pos = 0;
  const end = text.length;
  scan: while (pos < end) {
    const code = text.charCodeAt(pos);
    const rules = code < 128 ? g.byFirst[code]! : g.other;
    for (const rule of rules) {
      // test() leaves lastIndex at the match's end, with no match array to build.
      rule.pattern.lastIndex = pos;
      if (rule.pattern.test(text) && rule.pattern.lastIndex > pos) {
        flushPlain(pos);
        const next = rule.pattern.lastIndex;
        tokens.push({ kind: rule.kind, text: text.slice(pos, next) });
        pos = plainFrom = next;
        continue scan;
      }
    }
    let next: number;
    if (code < 128) {
      // ASCII identifiers are read by hand; one that runs into other letters goes to the pattern.
      if (!WORD[code] || (code >= 48 && code <= 57)) {
        pos += 1;
        continue;
      }
      next = pos + 1;
      while (next < end) {
        const c = text.charCodeAt(next);
        if (c < 128 ? !WORD[c] : true) break;
        next += 1;
      }
      if (next < end && text.charCodeAt(next) >= 128) next = identifierEnd(text, pos);
    } else {
      next = identifierEnd(text, pos);
      if (next === pos) {
        // A surrogate pair stays whole.
        pos += code >= 0xd800 && code < 0xdc00 && pos + 1 < end ? 2 : 1;
        continue;
      }
    }
    if (isKeyword(g, text, pos, next)) {
      flushPlain(pos);
      tokens.push({ kind: "keyword", text: text.slice(pos, next) });
      plainFrom = next;
    }
    pos = next;
  }
  flushPlain(end);
  return tokens;
}
