// Held knowledge in Activity's "Needs your decision": the store's held items, each as its card.
import { createElement } from "react";
import { registerNeedRows, type NeedRowProps } from "../../../activity/needs";
import type { Held } from "../../../lib/live";
import { HeldCard } from "../../lazy";
import { heldItem } from "./phrases";

function HeldRow({ item }: NeedRowProps<Held>) {
  return createElement(HeldCard, { item });
}

export function registerHeldRows(): () => void {
  return registerNeedRows<Held>("held", {
    key: (item, i) => heldItem(item).id || String(i),
    line: (item) => heldItem(item).title || "Held knowledge",
    Row: HeldRow,
  });
}
