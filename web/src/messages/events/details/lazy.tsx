// The details panel's handle in the layout: the panel itself loads on first use.
import { lazyView } from "../../../app/lazyView";
import type { EventDetailsPanelProps } from "./EventDetailsPanel";

export const EventDetails = lazyView<EventDetailsPanelProps>(() =>
  import("./EventDetailsPanel").then((m) => m.EventDetailsPanel),
);
