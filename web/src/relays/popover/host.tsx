// One listener for the whole workspace: a click on anything naming a relay (`data-relay-id`)
// opens its pop-over, a second click on it closes it. The card is fetched in idle time.
import { useCallback, useEffect, useState } from "react";
import { lazyView } from "../../app/lazyView";

export const RelayPopover = lazyView(() => import("./RelayPopover").then((m) => m.RelayPopover));

export function RelayPopoverHost() {
  const [at, setAt] = useState<{ relayId: string; anchor: HTMLElement } | null>(null);
  useEffect(() => {
    const onClick = (e: MouseEvent) => {
      if (e.defaultPrevented) return;
      const anchor = (e.target as Element | null)?.closest?.<HTMLElement>("[data-relay-id]");
      const relayId = anchor?.dataset.relayId;
      if (!anchor || !relayId) return;
      setAt((was) => (was?.anchor === anchor ? null : { relayId, anchor }));
    };
    document.addEventListener("click", onClick);
    return () => document.removeEventListener("click", onClick);
  }, []);
  const close = useCallback(() => setAt(null), []);
  return at && <RelayPopover key={at.relayId} {...at} onClose={close} />;
}
RelayPopoverHost.preload = RelayPopover.preload;
