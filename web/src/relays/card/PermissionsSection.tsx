// What a relay may do: the switches, and an installed relay's new asks with "Allow".
import { Button, Toggle, useToast } from "../../ui";
import { CardSection, type CardContext } from "./cardParts";
import type { RelayPermission } from "../types";
import {
  newAsks,
  newAsksText,
  permissionInfo,
  permissionOffers,
  togglePermission,
} from "./cardLogic";

export function NewAsks({ ctx }: { ctx: CardContext }) {
  const { relay, api, run, busy } = ctx;
  const asks = newAsks(relay).filter((id) => id !== "message-actions" || ctx.messageActions);
  if (!relay.source || asks.length === 0) return null;
  const allow = () =>
    run(() => api.update(relay.id, { permissions: [...relay.permissions, ...asks] }), {
      relay: (r) => r,
      done: "Allowed",
    });
  return (
    <div className="pm-relay-item__asks" role="status">
      <p>{newAsksText(relay, asks)}</p>
      <Button size="sm" disabled={busy} onClick={() => void allow()}>
        Allow
      </Button>
    </div>
  );
}

export function PermissionsSection({ ctx }: { ctx: CardContext }) {
  const { relay, api, run, busy } = ctx;
  const toast = useToast();
  const offers = permissionOffers(relay, ctx.messageActions);
  const change = (id: RelayPermission, on: boolean) => {
    const next = togglePermission(relay.permissions, id, on);
    if ("refused" in next) {
      toast(next.refused, { tone: "danger" });
      return;
    }
    void run(() => api.update(relay.id, { permissions: next.permissions }), {
      relay: (r) => r,
    });
  };
  return (
    <CardSection
      name="permissions"
      title="What it may do"
      hint={relay.source ? "Only what it asks for, and you allow here." : undefined}
    >
      <div className="pm-relay-item__toggles">
        {offers.map((id) => (
          <Toggle
            key={id}
            label={permissionInfo(id).label}
            detail={permissionInfo(id).detail}
            checked={relay.permissions.includes(id)}
            disabled={busy}
            onChange={(on) => change(id, on)}
          />
        ))}
      </div>
    </CardSection>
  );
}
