// The code languages messages know: the table the composer's picker shows, the grammars that
// highlight them, and the guess for blocks written without a language.
import hljs from "highlight.js/lib/core";
import bash from "highlight.js/lib/languages/bash";
import c from "highlight.js/lib/languages/c";
import cpp from "highlight.js/lib/languages/cpp";
import csharp from "highlight.js/lib/languages/csharp";
import css from "highlight.js/lib/languages/css";
import diff from "highlight.js/lib/languages/diff";
import dockerfile from "highlight.js/lib/languages/dockerfile";
import go from "highlight.js/lib/languages/go";
import ini from "highlight.js/lib/languages/ini";
import java from "highlight.js/lib/languages/java";
import javascript from "highlight.js/lib/languages/javascript";
import json from "highlight.js/lib/languages/json";
import kotlin from "highlight.js/lib/languages/kotlin";
import markdown from "highlight.js/lib/languages/markdown";
import php from "highlight.js/lib/languages/php";
import plaintext from "highlight.js/lib/languages/plaintext";
import python from "highlight.js/lib/languages/python";
import ruby from "highlight.js/lib/languages/ruby";
import rust from "highlight.js/lib/languages/rust";
import sql from "highlight.js/lib/languages/sql";
import swift from "highlight.js/lib/languages/swift";
import typescript from "highlight.js/lib/languages/typescript";
import xml from "highlight.js/lib/languages/xml";
import yaml from "highlight.js/lib/languages/yaml";

export interface CodeLanguage {
  /** What the composer writes after the fence; empty for plain text. */
  id: string;
  label: string;
  grammar: string;
  aliases: readonly string[];
}

/** The first row is the plain-text default. */
export const CODE_LANGUAGES: readonly CodeLanguage[] = [
  {
    id: "",
    label: "Plain text",
    grammar: "plaintext",
    aliases: ["text", "txt", "plain", "plaintext"],
  },
  {
    id: "ts",
    label: "TypeScript",
    grammar: "typescript",
    aliases: ["typescript", "tsx", "mts", "cts"],
  },
  {
    id: "js",
    label: "JavaScript",
    grammar: "javascript",
    aliases: ["javascript", "jsx", "mjs", "cjs"],
  },
  { id: "python", label: "Python", grammar: "python", aliases: ["py"] },
  { id: "go", label: "Go", grammar: "go", aliases: ["golang"] },
  { id: "rust", label: "Rust", grammar: "rust", aliases: ["rs"] },
  {
    id: "sql",
    label: "SQL",
    grammar: "sql",
    aliases: ["postgres", "postgresql", "psql", "mysql", "sqlite"],
  },
  { id: "json", label: "JSON", grammar: "json", aliases: ["jsonc", "json5"] },
  { id: "yaml", label: "YAML", grammar: "yaml", aliases: ["yml"] },
  {
    id: "sh",
    label: "Shell",
    grammar: "bash",
    aliases: ["bash", "shell", "zsh", "console", "terminal"],
  },
  { id: "html", label: "HTML", grammar: "xml", aliases: ["xml", "svg", "xhtml"] },
  { id: "css", label: "CSS", grammar: "css", aliases: ["scss", "less"] },
  { id: "md", label: "Markdown", grammar: "markdown", aliases: ["markdown", "mdx"] },
  { id: "diff", label: "Diff", grammar: "diff", aliases: ["patch"] },
  { id: "java", label: "Java", grammar: "java", aliases: ["jsp"] },
  { id: "kotlin", label: "Kotlin", grammar: "kotlin", aliases: ["kt", "kts"] },
  { id: "swift", label: "Swift", grammar: "swift", aliases: [] },
  { id: "c", label: "C", grammar: "c", aliases: ["h"] },
  { id: "cpp", label: "C++", grammar: "cpp", aliases: ["c++", "cc", "hpp", "cxx"] },
  { id: "csharp", label: "C#", grammar: "csharp", aliases: ["cs", "c#", "dotnet"] },
  { id: "ruby", label: "Ruby", grammar: "ruby", aliases: ["rb"] },
  { id: "php", label: "PHP", grammar: "php", aliases: [] },
  { id: "dockerfile", label: "Dockerfile", grammar: "dockerfile", aliases: ["docker"] },
  {
    id: "toml",
    label: "TOML / INI",
    grammar: "ini",
    aliases: ["ini", "cfg", "conf", "editorconfig"],
  },
];

const GRAMMARS = {
  bash,
  c,
  cpp,
  csharp,
  css,
  diff,
  dockerfile,
  go,
  ini,
  java,
  javascript,
  json,
  kotlin,
  markdown,
  php,
  plaintext,
  python,
  ruby,
  rust,
  sql,
  swift,
  typescript,
  xml,
  yaml,
};
for (const [name, grammar] of Object.entries(GRAMMARS)) hljs.registerLanguage(name, grammar);

const BY_WORD = new Map<string, CodeLanguage>();
for (const language of CODE_LANGUAGES) {
  if (language.id) BY_WORD.set(language.id, language);
  for (const alias of language.aliases) BY_WORD.set(alias, language);
}

/** The table row a fence word names (an id or an alias, any letter case), else null. */
export function codeLanguage(word: string): CodeLanguage | null {
  return BY_WORD.get(word.toLowerCase()) ?? null;
}

export const PLAIN_TEXT = CODE_LANGUAGES[0]!;

/** The guess runs only on blocks of this size: shorter ones say too little, longer cost too much. */
export const GUESS_MIN_CHARS = 12;
export const GUESS_MAX_CHARS = 20_000;

const GUESS_SUBSET = CODE_LANGUAGES.filter((l) => l !== PLAIN_TEXT).map((l) => l.grammar);
const BY_GRAMMAR = new Map(CODE_LANGUAGES.map((l) => [l.grammar, l]));

export interface Highlighted {
  /** The row used, or null when nothing could be said about the code. */
  language: CodeLanguage | null;
  /** Highlighted markup, or null when the code is to be shown escaped. */
  html: string | null;
}

/**
 * The language of a block written without one: highlight.js's own detection over the table's
 * grammars, taken only when it is confident (relevance 7 or more, or 4 or more and ahead of the
 * runner-up).
 */
export function guessLanguage(code: string): Highlighted {
  if (code.trim().length < GUESS_MIN_CHARS || code.length >= GUESS_MAX_CHARS) {
    return { language: null, html: null };
  }
  const result = hljs.highlightAuto(code, GUESS_SUBSET);
  const best = result.relevance;
  const second = result.secondBest?.relevance ?? 0;
  const language = result.language ? BY_GRAMMAR.get(result.language) : undefined;
  if (!language || !(best >= 7 || (best >= 4 && best > second))) {
    return { language: null, html: null };
  }
  return { language, html: result.value };
}

/** Highlights code in a row's grammar; illegal input is shown as it is. */
export function highlightAs(code: string, language: CodeLanguage): string {
  return hljs.highlight(code, { language: language.grammar, ignoreIllegals: true }).value;
}
