// The status dialog opens on "pellmora:set-status"; its chunk loads on the first ask.
import { useEffect, useState } from "react";
import { lazyView } from "../app/lazyView";
import { onBus } from "../shell/bus";

const StatusDialog = lazyView(() => import("./StatusDialog").then((m) => m.StatusDialog));

export function StatusDialogHost() {
  const [open, setOpen] = useState(false);
  useEffect(() => onBus("pellmora:set-status", () => setOpen(true)), []);
  return open ? <StatusDialog onClose={() => setOpen(false)} /> : null;
}
