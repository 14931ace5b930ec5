// The transfers the viewer sees: offered to them, and those of agents they look after. Read when
// a view opens, again when the server says one changed or an action of the view asks.
import { useCallback, useEffect, useRef, useState } from "react";
import { useWorkspace } from "../../lib/live";
import { useOwnershipClient, type Transfer } from "../clients/ownership";

export interface TransfersValue {
  /** Null until the first answer; a failed read counts as none. */
  transfers: Transfer[] | null;
  reload(): void;
}

const aboutTransfers = (type: string) => type.includes("transfer");

export function useTransfers(enabled = true): TransfersValue {
  const client = useOwnershipClient();
  const { onWorkspaceEvent } = useWorkspace();
  const [transfers, setTransfers] = useState<Transfer[] | null>(null);
  // Only the newest read lands: an earlier one answering late would bring back a finished offer.
  const asked = useRef(0);

  const reload = useCallback(() => {
    if (!enabled) return;
    const n = ++asked.current;
    void client.transfers().then(
      (list) => n === asked.current && setTransfers(list),
      () => n === asked.current && setTransfers((now) => now ?? []),
    );
  }, [client, enabled]);

  useEffect(() => {
    const reads = asked;
    reload();
    const stop = onWorkspaceEvent((event) => {
      if (aboutTransfers(event.type)) reload();
    });
    return () => {
      stop();
      // Whatever is still on its way belongs to a view that's gone.
      reads.current++;
    };
  }, [reload, onWorkspaceEvent]);

  return { transfers: enabled ? transfers : [], reload };
}
