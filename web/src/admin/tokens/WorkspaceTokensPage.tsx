// Settings › Workspace › API tokens: for owners the switch, every working token with its
// person, and those that ended in the last 30 days; others are pointed at their own.
import { useCallback, useEffect, useMemo, useState } from "react";
import { errorText } from "../../lib/api";
import { useWorkspace } from "../../lib/live";
import type { SettingsPageProps } from "../../settings";
import { SectionHead, SettingsGroup, SettingsRow } from "../../settings";
import { Avatar, Button, Skeleton, Toggle, personAvatar, useToast } from "../../ui";
import { createTokensClient, type ApiToken, type TokenList } from "./client";
import { TokenRow } from "./TokenRow";
import { hintText, tokenDetail, workingDetail } from "./tokens";
import "./tokens.css";
import { isolated } from "../../lib/bidi";

const LEAD =
  "People's own tokens for scripts and the pellmora command line. Each acts as its person, under every rule they have here.";
const ON_DETAIL =
  "People can make tokens for themselves in Settings › Account. Off stops every token at once.";
const OFF_DETAIL =
  "Off: no token works in this workspace, and nobody can make one. Turning it on again brings back the ones that haven't expired.";
const RECENT_MS = 30 * 86_400_000;

const SAMPLES = [
  {
    name: "Deploy script",
    hint: "9f3a",
    detail: "Arlo Fenwick · used 2 hours ago · ends in 84 days",
  },
  {
    name: "Claude Desktop",
    hint: "c07e",
    detail: "Rina Solberg · used yesterday · ends in 61 days",
  },
];

/** When a token ended: revoked, or its expiry. */
function endedAt(t: ApiToken): number {
  return Date.parse((t.state === "revoked" ? t.revokedAt : t.expiresAt) ?? "");
}

export function WorkspaceTokensPage({ onNavigate }: SettingsPageProps) {
  const ws = useWorkspace();
  const owner = ws.me?.role === "owner";
  if (!owner) {
    return (
      <div className="pm-settings-page">
        <SectionHead title="API tokens" sub={LEAD} />
        <SettingsGroup>
          <SettingsRow
            icon="key-round"
            title="Workspace owners see everyone's tokens here and can turn tokens off."
            trailing={
              <Button
                size="sm"
                variant="secondary"
                onClick={() => onNavigate({ tab: "account", accountPart: "ai" })}
              >
                Your tokens
              </Button>
            }
          />
        </SettingsGroup>
      </div>
    );
  }
  return <OwnersTokens />;
}

function OwnersTokens() {
  const ws = useWorkspace();
  const toast = useToast();
  const client = useMemo(() => createTokensClient(ws.api), [ws.api]);
  const [list, setList] = useState<TokenList | null>(null);
  const [error, setError] = useState<string | null>(null);
  // The switch as asked, until the server answers.
  const [asked, setAsked] = useState<boolean | null>(null);

  const load = useCallback(async () => {
    try {
      setList(await client.workspace());
      setError(null);
    } catch (e) {
      setError(errorText(e));
    }
  }, [client]);
  useEffect(() => {
    void load();
  }, [load]);

  const setEnabled = async (enabled: boolean) => {
    setAsked(enabled);
    try {
      await client.setEnabled(enabled);
      toast(enabled ? "API tokens work again" : "API tokens are off");
      await load();
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setAsked(null);
    }
  };

  const revoke = async (t: ApiToken) => {
    try {
      await client.revokeAny(t.id);
      toast(isolated`Revoked “${t.name}”`);
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    }
    await load();
  };

  const now = new Date();
  const personOf = (id: string) => {
    const m = ws.member(id);
    return m && !m.removedAt ? m : null;
  };
  const nameOf = (id: string) => personOf(id)?.displayName ?? "Someone who left";
  const portrait = (id: string) => <Avatar {...personAvatar(personOf(id), nameOf(id))} size={28} />;
  const tokens = list?.tokens ?? [];
  const working = tokens.filter((t) => t.state === "active");
  const ended = tokens.filter(
    (t) => t.state !== "active" && now.getTime() - endedAt(t) <= RECENT_MS,
  );

  return (
    <div className="pm-settings-page">
      <SectionHead title="API tokens" sub={LEAD} />
      {!list ? (
        error ? (
          <p className="pm-connect-text" role="alert">
            {error}
          </p>
        ) : (
          <Skeleton shape="card" count={2} label="Loading tokens" />
        )
      ) : (
        <>
          {error && (
            <p className="pm-connect-text" role="alert">
              {error}
            </p>
          )}
          <SettingsGroup>
            <Toggle
              label="Allow API tokens"
              detail={(asked ?? list.enabled) ? ON_DETAIL : OFF_DETAIL}
              checked={asked ?? list.enabled}
              disabled={asked !== null}
              onChange={(on) => void setEnabled(on)}
            />
          </SettingsGroup>
          <SettingsGroup title={`Working · ${working.length}`}>
            {working.length === 0 ? (
              <>
                <p className="pm-connect-text">
                  Nobody has a working token. This is what they look like
                </p>
                {SAMPLES.map((s) => (
                  <SettingsRow
                    key={s.name}
                    icon="key-round"
                    title={
                      <>
                        {s.name}
                        <span className="pm-token-hint">{hintText(s.hint)}</span>
                      </>
                    }
                    detail={s.detail}
                  />
                ))}
              </>
            ) : (
              <div className="pm-token-list">
                {working.map((t) => (
                  <TokenRow
                    key={t.id}
                    token={t}
                    leading={portrait(t.memberId)}
                    detail={workingDetail(t, nameOf(t.memberId), now)}
                    onRevoke={() => void revoke(t)}
                  />
                ))}
              </div>
            )}
          </SettingsGroup>
          {ended.length > 0 && (
            <SettingsGroup title="Revoked or expired in the last 30 days">
              <div className="pm-token-list">
                {ended.map((t) => (
                  <TokenRow
                    key={t.id}
                    token={t}
                    leading={portrait(t.memberId)}
                    detail={`${nameOf(t.memberId)} · ${tokenDetail(t, { now, viewerId: ws.me?.id, nameOf })}`}
                  />
                ))}
              </div>
            </SettingsGroup>
          )}
        </>
      )}
    </div>
  );
}
