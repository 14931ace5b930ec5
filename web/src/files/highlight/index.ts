// The previews' highlighter, loaded on demand. (Contract stub.)
export type TokenKind = "keyword" | "string" | "number" | "comment" | "key" | "attr" | "tag";
export interface Token {
  kind: TokenKind | null;
  text: string;
}
export type Highlight = (text: string, language: string) => Token[];

export async function loadHighlighter(): Promise<Highlight> {
  return (text) => [{ kind: null, text }];
}

export function kindLabel(kind: string, language?: string | null): string {
  return language ?? kind;
}

export function languageName(language: string): string {
  return language;
}
