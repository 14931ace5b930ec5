// The sidebar's "Scheduled" entry: shown while anything is scheduled, marked when one didn't
// send; it and `pellmora:open-scheduled` open the list. The dialog, with its schedule pop-over,
// is a chunk of its own, fetched in idle time or when first opened.
import { useEffect, useState } from "react";
import { lazyView } from "../../app/lazyView";
import { Icon } from "../../ui";
import { onBus } from "../../shell/bus";
import { NavItem } from "../../shell/NavItem";
import { anyFailed } from "./list";
import { useScheduled } from "./useScheduled";

export const OPEN_SCHEDULED_EVENT = "pellmora:open-scheduled";

export const ScheduledDialog = lazyView(() =>
  import("./ScheduledDialog").then((m) => m.ScheduledDialog),
);

export function scheduledTitle(failed: boolean): string {
  return failed ? "Scheduled messages: one didn't send" : "Scheduled messages";
}

export interface ScheduledEntryProps {
  rail: boolean;
  /** Opens on `pellmora:open-scheduled`; one entry of the page does. Default true. */
  listen?: boolean;
  onOpenConversation(id: string): void;
}

export function ScheduledEntry({ rail, listen = true, onOpenConversation }: ScheduledEntryProps) {
  const list = useScheduled();
  const [open, setOpen] = useState(false);
  useEffect(
    () => (listen ? onBus(OPEN_SCHEDULED_EVENT, () => setOpen(true)) : undefined),
    [listen],
  );
  const failed = anyFailed(list.items);
  return (
    <>
      {list.items.length > 0 && (
        <NavItem
          rail={rail}
          glyph={<Icon name="calendar-clock" size={16} />}
          label="Scheduled"
          title={scheduledTitle(failed)}
          dot={failed}
          trailing={String(list.items.length)}
          onClick={() => setOpen(true)}
        />
      )}
      {open && (
        <ScheduledDialog
          list={list}
          onClose={() => setOpen(false)}
          onOpenConversation={onOpenConversation}
        />
      )}
    </>
  );
}
