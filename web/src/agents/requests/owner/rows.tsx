// Owner asks in Activity's "Needs your decision": the open asks the viewer decides, from the
// mounted workspace's store. The rows are registered again whenever a store changes, which
// tells Activity to read them afresh.
import { registerNeedRows, type NeedRowProps } from "../../../activity/needs";
import { OwnerAskCard } from "../../lazy";
import { isDecidable } from "./phrases";
import { mountedOwnerAskStore, onOwnerAsksChanged } from "./store";
import type { OwnerAsk } from "./types";

function OwnerAskRow({ item }: NeedRowProps<OwnerAsk>) {
  return <OwnerAskCard ask={item} />;
}

function register(): () => void {
  return registerNeedRows<OwnerAsk>("ownerAsk", {
    items: (state) =>
      (mountedOwnerAskStore(state.workspace?.id)?.getSnapshot() ?? []).filter(isDecidable),
    key: (ask) => ask.id,
    line: (ask) => ask.question || ask.summary || "An owner ask",
    Row: OwnerAskRow,
  });
}

export function registerOwnerAskRows(): () => void {
  let undo = register();
  const stop = onOwnerAsksChanged(() => {
    undo();
    undo = register();
  });
  return () => {
    stop();
    undo();
  };
}
