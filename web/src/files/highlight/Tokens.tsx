import { TOKEN_CLASSES, type Token } from "./kinds";
import "./highlight.css";

export interface TokensProps {
  tokens: readonly Token[];
}

/** Highlighted text: each token a text node, coloured ones in an `fp-*` span. */
export function Tokens({ tokens }: TokensProps) {
  return (
    <>
      {tokens.map((t, i) =>
        t.kind ? (
          <span key={i} className={TOKEN_CLASSES[t.kind]}>
            {t.text}
          </span>
        ) : (
          t.text
        ),
      )}
    </>
  );
}
