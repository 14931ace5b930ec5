// The small square that tells a Claude Code session from a Codex one.
import { Icon } from "../../../ui";
import type { HistoryRuntime } from "../types";

export function RuntimeTile({ runtime }: { runtime: HistoryRuntime }) {
  return (
    <span className="pm-himport__tile" data-runtime={runtime} aria-hidden="true">
      <Icon name={runtime === "codex" ? "terminal" : "sparkle"} size={14} />
    </span>
  );
}
