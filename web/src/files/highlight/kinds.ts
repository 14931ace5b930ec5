// Token kinds and their classes.
export type TokenKind = "keyword" | "string" | "number" | "comment" | "key" | "attr" | "tag";
export interface Token {
  kind: TokenKind | null;
  text: string;
}
export type Highlight = (text: string, language: string) => Token[];

export const TOKEN_CLASSES: Record<TokenKind, string> = {
  keyword: "fp-k",
  string: "fp-s",
  number: "fp-n",
  comment: "fp-c",
  key: "fp-key",
  attr: "fp-attr",
  tag: "fp-tag",
};
