import { needsIsolation } from "../lib/bidi";

export interface IsolateProps {
  /** A name, title or file name someone else supplied. */
  children?: string | null;
}

/**
 * A supplied name inside a sentence or a row, isolated so it can't reorder the text after it.
 * Text without right-to-left letters or direction controls can't, so it stays plain text.
 */
export function Isolate({ children }: IsolateProps) {
  if (!children) return null;
  return needsIsolation(children) ? <bdi>{children}</bdi> : <>{children}</>;
}
