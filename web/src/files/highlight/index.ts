// The previews' highlighter. The grammars and the tokenizer are a chunk of their own, loaded the
// first time a preview needs them; this module keeps only the names and labels.
import type { Highlight } from "./kinds";

export { TOKEN_CLASSES, type Highlight, type Token, type TokenKind } from "./kinds";

let loading: Promise<Highlight> | null = null;

/** The highlighter; the first call loads it, later ones share that load. */
export function loadHighlighter(): Promise<Highlight> {
  loading ??= import("./engine").then(
    (m) => m.highlight,
    (error: unknown) => {
      // A failed load (a dropped connection) may be tried again later.
      loading = null;
      throw error;
    },
  );
  return loading;
}

const LANGUAGE_NAMES: Record<string, string> = {
  typescript: "TypeScript",
  javascript: "JavaScript",
  python: "Python",
  csharp: "C#",
  cpp: "C++",
  html: "HTML",
  css: "CSS",
  sql: "SQL",
  yaml: "YAML",
  toml: "TOML",
  ini: "Config",
  xml: "XML",
  graphql: "GraphQL",
  php: "PHP",
  hcl: "Terraform",
  shell: "Shell",
  powershell: "PowerShell",
  json: "JSON",
  dockerfile: "Dockerfile",
  makefile: "Makefile",
};

/** A language's name as people write it; others with their first letter capitalised. */
export function languageName(language: string): string {
  return LANGUAGE_NAMES[language] ?? language.charAt(0).toUpperCase() + language.slice(1);
}

const KIND_LABELS: Record<string, string> = {
  markdown: "Markdown",
  code: "Code",
  json: "JSON",
  csv: "CSV",
  tsv: "TSV",
  diff: "Diff",
  text: "Text",
  pdf: "PDF",
  none: "File",
};

/** The label of a server preview kind; code takes its language's name when there is one. */
export function kindLabel(kind: string, language?: string | null): string {
  if (kind === "code" && language) return languageName(language);
  return KIND_LABELS[kind] ?? "File";
}

export { Tokens, type TokensProps } from "./Tokens";
