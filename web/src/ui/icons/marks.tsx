// The product's marks, drawn inline in the current text colour.

/** The agent mark: a speech bubble with an exclamation mark, one filled path. */
export const AGENT_MARK_PATH =
  "M5 3h14a3 3 0 0 1 3 3v9a3 3 0 0 1-3 3h-6.6L7 21.6V18H5a3 3 0 0 1-3-3V6a3 3 0 0 1 3-3zM11 6.5v5.5h2V6.5zM12 13.4a1.3 1.3 0 1 0 0 2.6 1.3 1.3 0 0 0 0-2.6z";

interface MarkProps {
  size?: number;
  title?: string;
  className?: string;
}

function a11y(title?: string) {
  return title ? { role: "img", "aria-label": title } : { "aria-hidden": true as const };
}

export function AgentMark({ size = 18, title, className }: MarkProps) {
  return (
    <svg
      className={`pm-agent-mark${className ? ` ${className}` : ""}`}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      {...a11y(title)}
    >
      <path d={AGENT_MARK_PATH} fill="currentColor" fillRule="evenodd" />
    </svg>
  );
}

/** Two agent marks overlapping, each 0.74 of the size. */
export function AgentPairMark({ size = 18, title, className }: MarkProps) {
  const s = 24 * 0.74;
  return (
    <svg
      className={`pm-agent-pair${className ? ` ${className}` : ""}`}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      {...a11y(title)}
    >
      <g transform={`translate(0 0) scale(0.74)`} opacity={0.55}>
        <path d={AGENT_MARK_PATH} fill="currentColor" fillRule="evenodd" />
      </g>
      <g transform={`translate(${24 - s} ${24 - s}) scale(0.74)`}>
        <path d={AGENT_MARK_PATH} fill="currentColor" fillRule="evenodd" />
      </g>
    </svg>
  );
}

/** The program's own mark: a pellet with a bite of light, in the current text colour. */
export function ProductMark({ size = 18, title, className }: MarkProps) {
  return (
    <svg
      className={`pm-product-mark${className ? ` ${className}` : ""}`}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      {...a11y(title)}
    >
      <path
        d="M12 2a10 10 0 1 1 0 20 10 10 0 0 1 0-20zM9 7v10h2.4v-3.2H13a3.4 3.4 0 0 0 0-6.8zm2.4 2.1H13a1.3 1.3 0 0 1 0 2.6h-1.6z"
        fill="currentColor"
        fillRule="evenodd"
      />
    </svg>
  );
}
