// The previews' grammars. Every pattern is sticky and matches at the position only. Strings and
// comments that never close run to the end of their line (or of the text, for the kinds that
// span lines) instead of failing, so an unterminated one is read once and not tried again at
// every later character. Where a pattern must look ahead after a long run (keys before a colon
// or "="), the run is taken in a lookahead and matched back, which the engine never re-enters.
import type { TokenKind } from "./kinds";

export interface Rule {
  kind: TokenKind;
  pattern: RegExp;
  /** The characters the pattern can start with; absent when any may. */
  first?: string;
}

export interface Grammar {
  rules: Rule[];
  keywords?: readonly string[];
  ignoreCase?: boolean;
}

function rule(kind: TokenKind, source: string, first?: string, flags = ""): Rule {
  return { kind, pattern: new RegExp(source, `y${flags}`), first };
}

const DIGITS = "0123456789";
const WORD_START = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_$";

// A decimal or hexadecimal literal with "_" separators, an optional fraction and exponent.
const NUMBER = "0[xX][0-9a-fA-F_]+|\\d[\\d_]*(?:\\.\\d[\\d_]*)?(?:[eE][+-]?\\d[\\d_]*)?";

/** A string in `q` quotes; without its closing quote it ends at the line's end. */
function lineString(q: string): string {
  return `${q}[^${q}\\\\\\n]*(?:\\\\[\\s\\S][^${q}\\\\\\n]*)*${q}?`;
}

/** A string in `q` quotes that may span lines; without its closing quote it ends with the text. */
function spanString(q: string): string {
  return `${q}[^${q}\\\\]*(?:\\\\[\\s\\S][^${q}\\\\]*)*${q}?`;
}

const BLOCK_COMMENT = "/\\*[\\s\\S]*?(?:\\*/|$)";
const LINE_COMMENT = "//.*";
// A hash comment starts a word: "a#b" and "${#x}" are not comments.
const HASH_COMMENT = "(?<![^\\s;(])#.*";

const number = rule("number", NUMBER, DIGITS);
const dq = rule("string", lineString('"'), '"');
const sq = rule("string", lineString("'"), "'");

// prettier-ignore
const JS_KEYWORDS = [
  "abstract", "any", "as", "async", "await", "boolean", "break", "case", "catch", "class",
  "const", "constructor", "continue", "debugger", "declare", "default", "delete", "do", "else",
  "enum", "export", "extends", "false", "finally", "for", "from", "function", "get", "if",
  "implements", "import", "in", "infer", "instanceof", "interface", "is", "keyof", "let",
  "namespace", "never", "new", "null", "number", "of", "private", "protected", "public",
  "readonly", "return", "satisfies", "set", "static", "string", "super", "switch", "this",
  "throw", "true", "try", "type", "typeof", "undefined", "unknown", "var", "void", "while",
  "with", "yield",
];

// prettier-ignore
const C_KEYWORDS = [
  "abstract", "as", "async", "auto", "await", "bool", "break", "byte", "case", "catch", "chan",
  "char", "class", "const", "constexpr", "continue", "crate", "def", "default", "defer",
  "delete", "do", "double", "dyn", "echo", "else", "enum", "explicit", "export", "extends",
  "extern", "false", "final", "finally", "float", "fn", "for", "foreach", "friend", "fun", "func",
  "function", "go", "goto", "guard", "if", "impl", "implements", "import", "in", "inline", "input",
  "int", "interface", "internal", "is", "let", "long", "loop", "match", "mod",
  "mut", "namespace", "new", "nil", "noexcept", "null", "nullptr", "open",
  "operator", "override", "package", "private", "protected", "pub", "public", "range",
  "ref", "register", "return", "sealed", "select", "self", "Self",
  "short", "signed", "sizeof", "static", "string", "struct", "super", "switch",
  "template", "this", "throw", "throws", "trait", "true", "try", "type", "typedef",
  "typename", "union", "unsafe", "unsigned", "use", "using", "val", "var", "virtual",
  "void", "volatile", "when", "where", "while", "yield",
];

// prettier-ignore
const PYTHON_KEYWORDS = [
  "False", "None", "True", "and", "as", "assert", "async", "await", "break", "case", "class",
  "continue", "def", "del", "elif", "else", "except", "finally", "for", "from", "function",
  "global", "if", "import", "in", "is", "lambda", "match", "nonlocal", "not", "or",
  "pass", "raise", "return", "self", "try", "while", "with", "yield",
];

// prettier-ignore
const SHELL_KEYWORDS = [
  "case", "declare", "do", "done", "elif", "else", "esac", "export", "fi", "for", "function",
  "if", "in", "local", "readonly", "return", "select", "then", "unset", "until", "while",
  // Dockerfile instructions
  "ADD", "ARG", "CMD", "COPY", "ENTRYPOINT", "ENV", "EXPOSE", "FROM", "HEALTHCHECK", "LABEL",
  "ONBUILD", "RUN", "SHELL", "STOPSIGNAL", "USER", "VOLUME", "WORKDIR",
  // make
  "define", "endef", "endif", "ifdef", "ifeq", "ifndef", "ifneq", "include",
  // PowerShell
  "begin", "end", "foreach", "param", "process", "throw", "try", "catch", "finally",
];

// prettier-ignore
const RUBY_KEYWORDS = [
  "alias", "and", "begin", "break", "case", "class", "def", "do", "else", "elsif", "end",
  "ensure", "false", "for", "if", "in", "next", "nil", "not", "or", "redo", "require",
  "rescue", "retry", "return", "self", "super", "then", "true", "undef", "unless", "until",
  "when", "while", "yield",
];

// prettier-ignore
const SQL_KEYWORDS = [
  "add", "all", "alter", "and", "as", "asc", "begin", "between", "bigint", "boolean", "by",
  "cascade", "case", "check", "column", "commit", "constraint", "create", "cross", "database",
  "date", "decimal", "default", "delete", "desc", "distinct", "drop", "else", "end", "exists",
  "false", "foreign", "from", "full", "function", "grant", "group", "having", "if", "in", "index",
  "inner", "insert", "int", "integer", "into", "is", "join", "key", "left", "like", "limit", "not",
  "null", "numeric", "offset", "on", "or", "order", "outer", "primary", "references", "replace",
  "returning", "revoke", "right", "rollback", "schema", "select", "serial", "set", "table",
  "text", "then", "timestamp", "transaction", "trigger", "true", "union", "unique", "update",
  "using", "values", "varchar", "view", "when", "where", "with",
];

// prettier-ignore
const LUA_KEYWORDS = [
  "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "goto", "if", "in",
  "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while",
];

const LONG_BRACKET = "\\[(=*)\\[[\\s\\S]*?(?:\\]\\1\\]|$)";

const KEY_START = `${WORD_START}${DIGITS}"'./@`;
// Keys: a run of words taken whole, then the separator after optional blanks.
const KEY_WORDS = "[\\w$.\\/@][\\w$.\\/@-]*(?:[ \\t]+[\\w$.\\/@-]+)*";

const GRAMMARS: Record<string, Grammar> = {
  javascript: {
    rules: [
      rule("comment", LINE_COMMENT, "/"),
      rule("comment", BLOCK_COMMENT, "/"),
      dq,
      sq,
      rule("string", spanString("`"), "`"),
      number,
    ],
    keywords: JS_KEYWORDS,
  },
  c: {
    rules: [
      rule("comment", LINE_COMMENT, "/"),
      rule("comment", BLOCK_COMMENT, "/"),
      dq,
      sq,
      rule("string", "`[^`]*`?", "`"),
      number,
    ],
    keywords: C_KEYWORDS,
  },
  python: {
    rules: [
      rule("comment", "#.*", "#"),
      rule(
        "string",
        `[rRbBuUfF]{0,2}(?:"""[\\s\\S]*?(?:"""|$)|'''[\\s\\S]*?(?:'''|$))`,
        `rRbBuUfF"'`,
      ),
      rule("string", `[rRbBuUfF]{0,2}(?:${lineString('"')}|${lineString("'")})`, `rRbBuUfF"'`),
      number,
    ],
    keywords: PYTHON_KEYWORDS,
  },
  shell: {
    rules: [
      rule("comment", HASH_COMMENT, "#"),
      rule("string", spanString('"'), '"'),
      rule("string", "'[^']*'?", "'"),
      number,
    ],
    keywords: SHELL_KEYWORDS,
  },
  ruby: {
    rules: [
      rule("comment", HASH_COMMENT, "#"),
      rule("string", spanString('"'), '"'),
      rule("string", spanString("'"), "'"),
      number,
    ],
    keywords: RUBY_KEYWORDS,
  },
  sql: {
    rules: [
      rule("comment", "--.*", "-"),
      rule("comment", BLOCK_COMMENT, "/"),
      rule("string", "'[^']*(?:''[^']*)*'?", "'"),
      rule("string", '"[^"]*"?', '"'),
      number,
    ],
    keywords: SQL_KEYWORDS,
    ignoreCase: true,
  },
  yaml: {
    rules: [
      rule("comment", HASH_COMMENT, "#"),
      // At a line's start, after its indent and any "- " of a list item.
      rule(
        "key",
        `(?<=^[ \\t]*(?:-[ \\t]+)?)(?=("[^"\\n]*"|'[^'\\n]*'|${KEY_WORDS}))\\1(?=[ \\t]*:(?:[ \\t]|$))`,
        KEY_START,
        "m",
      ),
      dq,
      rule("string", "'[^'\\n]*(?:''[^'\\n]*)*'?", "'"),
      number,
    ],
    keywords: ["true", "false", "null", "yes", "no", "on", "off"],
    ignoreCase: true,
  },
  ini: {
    rules: [
      rule("comment", "(?<![^\\s])[#;].*", "#;"),
      rule("key", "(?<=^[ \\t]*)\\[[^\\]\\n]*\\]?", "[", "m"),
      rule(
        "key",
        `(?<=^[ \\t]*)(?=([\\w$.\\/@"'-]+(?:[ \\t]+[\\w$.\\/@"'-]+)*))\\1(?=[ \\t]*=)`,
        KEY_START,
        "m",
      ),
    ],
  },
  json: {
    rules: [
      rule("key", `(?=(${'"[^"\\\\\\n]*(?:\\\\.[^"\\\\\\n]*)*"'}))\\1(?=\\s*:)`, '"'),
      dq,
      number,
    ],
    keywords: ["true", "false", "null"],
  },
  lua: {
    rules: [
      rule("comment", `--${LONG_BRACKET}`, "-"),
      rule("comment", "--.*", "-"),
      rule("string", LONG_BRACKET, "["),
      dq,
      sq,
      number,
    ],
    keywords: LUA_KEYWORDS,
  },
  css: {
    rules: [
      rule("comment", BLOCK_COMMENT, "/"),
      dq,
      sq,
      rule("keyword", "@[\\w-]+", "@"),
      rule(
        "number",
        "(?:\\d[\\d_]*(?:\\.\\d+)?|\\.\\d+)(?:(?:px|rem|em|%|vh|vw|ms|s|deg)(?![\\w%-]))?",
        `${DIGITS}.`,
      ),
    ],
  },
  html: {
    rules: [
      rule("comment", "<!--[\\s\\S]*?(?:-->|$)", "<"),
      rule("tag", "<(?:\\/|!)?[A-Za-z][\\w:.-]*", "<"),
      rule("tag", "\\/?>", "/>"),
      rule("attr", "(?=([A-Za-z_:@][\\w:.@-]*))\\1(?=\\s*=)", `${WORD_START}:@`),
    ],
  },
};

const ALIASES: Record<string, string> = {
  typescript: "javascript",
  java: "c",
  kotlin: "c",
  swift: "c",
  scala: "c",
  cpp: "c",
  csharp: "c",
  go: "c",
  rust: "c",
  php: "c",
  dart: "c",
  groovy: "c",
  graphql: "c",
  protobuf: "c",
  hcl: "c",
  powershell: "shell",
  dockerfile: "shell",
  makefile: "shell",
  r: "python",
  toml: "ini",
  xml: "html",
};

/** The grammar for a language or its alias; undefined when there is none. */
export function grammarFor(language: string): Grammar | undefined {
  const name = language.trim().toLowerCase();
  return GRAMMARS[ALIASES[name] ?? name];
}

/** The languages with a grammar of their own. */
export const GRAMMAR_NAMES = Object.keys(GRAMMARS);
