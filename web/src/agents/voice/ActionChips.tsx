// The work a call handed to the agent, one chip each.
import { useLive, useLiveWorkspace } from "../../lib/live";
import { Icon, Spinner } from "../../ui";
import { chipState } from "./surfaces";
import type { CallAction } from "./types";

export function ActionChips({ actions }: { actions: readonly CallAction[] }) {
  const runs = useLive((s) => s.runs);
  const viewerId = useLiveWorkspace().viewer.memberId ?? null;
  if (!actions.length) return null;
  const list = [...runs.values()];
  return (
    <ul className="pm-call-chips">
      {actions.map((action) => {
        const state = chipState(action, list, viewerId);
        return (
          <li
            key={action.id}
            className="pm-call-chip"
            data-status={action.status}
            data-highlight={state.highlight || undefined}
            title={action.request}
          >
            {state.icon === "spinner" ? <Spinner /> : <Icon name={state.icon} size={14} />}
            <span className="pm-call-chip__request">{action.request}</span>
            <span className="pm-call-chip__state">{state.text}</span>
          </li>
        );
      })}
    </ul>
  );
}
