// What the page hands each relay's card.
import type { RelaysClient } from "../client";
import type { IssuedSecret, Relay } from "../types";

export interface RelayCardProps {
  relay: Relay;
  api: RelaysClient;
  /** Permissions, events, commands, message actions and sharing are offered. */
  full: boolean;
  viewer: { memberId: string; owner: boolean };
  /** The server's answer after a change, or null once it is gone. */
  onChanged: (relay: Relay | null) => void;
  /** A token, webhook address or signing secret was just made. */
  onSecret: (secret: IssuedSecret) => void;
  /** The secret to show once, when it is this relay's. */
  secret: IssuedSecret | null;
  onSecretDone: () => void;
}
