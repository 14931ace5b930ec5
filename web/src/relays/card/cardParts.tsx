// What every section of a relay card is given, and the frame each one is drawn in.
import type { ReactNode } from "react";
import type { RelaysClient } from "../client";
import type { IssuedSecret, Relay } from "../types";
import type { Viewer } from "./cardLogic";
import type { RunChange } from "./useRelayRun";

export interface CardContext {
  relay: Relay;
  api: RelaysClient;
  /** Permissions, webhook events, commands, message actions and sharing. */
  full: boolean;
  viewer: Viewer;
  run: RunChange;
  busy: boolean;
  relayDms: boolean;
  messageActions: boolean;
  roomName: (id: string) => string | undefined;
  onChanged: (relay: Relay | null) => void;
  /** The relay from the answer of a call that leaves message actions out (see keepUnsaid). */
  fromAnswer: (answer: Relay) => Relay;
  onSecret: (secret: IssuedSecret) => void;
}

export function CardSection({
  title,
  hint,
  children,
  name,
}: {
  title: string;
  hint?: ReactNode;
  children?: ReactNode;
  /** The section's data-section, for styles and tests. */
  name: string;
}) {
  return (
    <section className="pm-relaycard__section" data-section={name} aria-label={title}>
      <h4 className="pm-relaycard__title">{title}</h4>
      {hint && <p className="pm-relaycard__hint">{hint}</p>}
      {children}
    </section>
  );
}

/** A stable key for rows that are edited before they have ids of their own. */
let nextRow = 0;
export function rowKey(): string {
  nextRow += 1;
  return `row-${nextRow}`;
}
