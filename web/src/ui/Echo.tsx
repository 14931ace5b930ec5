import { ECHO_MAX, echoParts, shortenMiddle } from "../lib/echo";
import { Isolate } from "./Isolate";

export interface EchoProps {
  /** What the user typed. */
  value: string;
  max?: number;
}

/**
 * A typed value shown back, cut in the middle when long; the whole value is its tooltip.
 * Isolated, so a name written right to left can't reorder the sentence around it.
 */
export function Echo({ value, max = ECHO_MAX }: EchoProps) {
  const shown = shortenMiddle(value, max);
  if (shown === value) return <Isolate>{value}</Isolate>;
  return (
    <span className="pm-echo" title={value}>
      <Isolate>{shown}</Isolate>
    </span>
  );
}

export interface EchoTextProps {
  /** A message that may repeat what the user typed. */
  text: string;
  /** The typed values it may hold. */
  values: readonly string[];
}

/** A message with each typed value in it shown as an `Echo`. */
export function EchoText({ text, values }: EchoTextProps) {
  return (
    <>
      {echoParts(text, values).map((part, i) =>
        "value" in part ? <Echo key={i} value={part.value} /> : part.text,
      )}
    </>
  );
}
