// What automations add: the Automations page, its sidebar entry (marked when some need a look),
// a room's Automations tab and header button, the run marker and proposal card in the stream,
// and the tag on answers an automation posted.
import { createElement, type ReactNode } from "react";
import type { Area } from "../app/plug";
import type { HeaderActionProps } from "../conversation/slots";
import { hasFeature } from "../lib/api/features";
import { useLive } from "../lib/live";
import type { MessageRecord } from "../messages/types";
import { roomDetailTabs } from "../rooms/details/tabs";
import type { PageEntryExtra } from "../shell/sidebarSlots";
import { IconButton } from "../ui";
import { useNeedingMark } from "./views/needing";
import { AutomationCard, AutomationsPage, PostedByTag, RoomAutomationsTab } from "./views/lazy";
import { watchOpenRequests } from "./views/openTarget";

const CARD_EVENTS = new Set(["automation_run", "automation_proposal"]);

/** The run marker or proposal card of a message; undefined for other events. */
export function automationSystemCard(message: MessageRecord): ReactNode | undefined {
  const event = message.system?.event;
  if (typeof event !== "string" || !CARD_EVENTS.has(event)) return undefined;
  return createElement(AutomationCard, {
    key: message.id,
    message,
    event: event as "automation_run" | "automation_proposal",
  });
}

function AutomationsButton({ openDialog }: HeaderActionProps) {
  return (
    <IconButton
      icon="zap"
      label="Automations in this room"
      onClick={() => openDialog({ kind: "roomDetails", tab: "automations" })}
    />
  );
}

function useAutomationsEntry(): PageEntryExtra {
  const on = useLive((s) => hasFeature(s.workspace, "automations"));
  return useNeedingMark(on);
}

export const automationsArea: Area = {
  name: "automations",
  pages: { automations: AutomationsPage },
  sidebar: { entries: { automations: useAutomationsEntry } },
  conversationSlots: { headerActions: { automations: AutomationsButton } },
  messageSlots: {
    systemCard: automationSystemCard,
    footer: [(message) => (message.automation ? createElement(PostedByTag, { message }) : null)],
  },
  install: () => {
    roomDetailTabs.automations = (props) => createElement(RoomAutomationsTab, props);
    watchOpenRequests();
  },
};
