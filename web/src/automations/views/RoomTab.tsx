// A room's Automations tab in its details: the room's automations with quick actions, and a new
// one made for the room. Choosing one opens the Automations page at it.
import { useState } from "react";
import type { RoomDetailTabProps } from "../../rooms/details/tabs";
import { sendBus } from "../../shell/bus";
import { Button, Spinner, useToast, Isolate } from "../../ui";
import { TRIAL_SAVED_TOAST } from "../editor";
import { statusPill } from "../status";
import type { Automation } from "../types";
import { useAutomationsList } from "../useAutomations";
import { AutomationEditor } from "./Editor";
import { Bolt, PillBadge } from "./parts";
import { useAgentExists } from "./needing";
import { useAutomationActions } from "./useActions";
import "./automations.css";

export function RoomAutomationsTab({ room, onClose }: RoomDetailTabProps) {
  const list = useAutomationsList(room.id);
  const toast = useToast();
  const actions = useAutomationActions();
  const agentExists = useAgentExists();
  const [creating, setCreating] = useState(false);

  const open = (a: Automation) => {
    onClose();
    sendBus("pellmora:open-automations", { automationId: a.id });
  };

  return (
    <div className="pm-auto-tab-view">
      <div className="pm-auto-tab-view__intro">
        <p>
          Saved work an agent does here: on a schedule, when a webhook is called, or when someone
          runs it. Everyone in #<Isolate>{room.name}</Isolate> sees them.
        </p>
        <Button size="sm" variant="secondary" icon="plus" onClick={() => setCreating(true)}>
          New
        </Button>
      </div>
      {list.error ? (
        <p className="pm-auto-hint">{list.error}</p>
      ) : !list.loaded ? (
        <Spinner />
      ) : list.automations.length === 0 ? (
        <p className="pm-auto-hint">
          None yet. Make one, or ask an agent here to “turn this into an automation”.
        </p>
      ) : (
        <ul className="pm-auto-rows">
          {list.automations.map((a) => (
            <li key={a.id} className="pm-auto-row">
              <button type="button" className="pm-auto-row__main" onClick={() => open(a)}>
                <Bolt mark={a.paused ? "paused" : null} />
                <span className="pm-auto-row__name">{a.name}</span>
                <PillBadge pill={statusPill(a, agentExists)} />
              </button>
              {a.canEdit && (
                <span className="pm-auto-row__actions">
                  {!a.paused && (
                    <Button
                      size="sm"
                      variant="ghost"
                      disabled={actions.busy}
                      onClick={() => void actions.runNow(a)}
                    >
                      Run now
                    </Button>
                  )}
                  <Button
                    size="sm"
                    variant="ghost"
                    disabled={actions.busy}
                    onClick={() => void actions.setPaused(a, !a.paused)}
                  >
                    {a.paused ? "Resume" : "Pause"}
                  </Button>
                </span>
              )}
            </li>
          ))}
        </ul>
      )}
      {creating && (
        <AutomationEditor
          roomId={room.id}
          onClose={() => setCreating(false)}
          onSaved={(_, trial) => {
            if (trial) toast(TRIAL_SAVED_TOAST);
          }}
        />
      )}
    </div>
  );
}
