// One token in a list: its name, the hint, its state and the detail line, and "Revoke".
import type { ReactNode } from "react";
import { SettingsRow } from "../../settings";
import { Badge, ConfirmButton } from "../../ui";
import type { ApiToken } from "./client";
import { hintText } from "./tokens";

export interface TokenRowProps {
  token: ApiToken;
  detail: string;
  leading?: ReactNode;
  /** Offered for active tokens. */
  onRevoke?: () => void;
}

export function TokenRow({ token, detail, leading, onRevoke }: TokenRowProps) {
  const ended = token.state === "revoked" ? "Revoked" : token.state === "expired" ? "Expired" : "";
  return (
    <SettingsRow
      icon={leading ? undefined : "key-round"}
      leading={leading}
      title={
        <>
          {token.name}
          <span className="pm-token-hint">{hintText(token.hint)}</span>
          {ended && <Badge tone="neutral">{ended}</Badge>}
        </>
      }
      detail={detail}
      trailing={
        onRevoke &&
        token.state === "active" && (
          <ConfirmButton confirmLabel="Revoke it" onConfirm={onRevoke}>
            Revoke
          </ConfirmButton>
        )
      }
    />
  );
}
