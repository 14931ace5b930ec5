// Settings › Workspace › Invitations: the invite code and its link, a new code for owners, and
// invites by e-mail when the workspace can send mail.
import { useEffect, useState } from "react";
import { errorText } from "../../lib/api";
import { useWorkspace } from "../../lib/live";
import { inviteLink, listAddresses, splitAddresses, withoutScheme } from "../../onboarding/text";
import { SectionHead, SettingsGroup, SettingsRow } from "../../settings";
import type { SettingsPageProps } from "../../settings/registry";
import { Banner, Button, ConfirmButton, Field, TextInput, useCopyToast, useToast } from "../../ui";
import { useAction } from "../../agents/useAction";
import { Pending } from "../records/Pending";
import { madeLine, readInvite } from "./invites";
import "../records/records.css";

export function InvitationsPage({ onNavigate }: SettingsPageProps) {
  const ws = useWorkspace();
  const owner = ws.me?.role === "owner";
  const server = ws.account.server;
  const [record, setRecord] = useState<Record<string, unknown> | null>(null);
  const [failed, setFailed] = useState<string | null>(null);
  const action = useAction();
  const copy = useCopyToast();

  useEffect(() => {
    let live = true;
    ws.api.workspace().then(
      (answer) => live && setRecord(answer),
      (e: unknown) => live && setFailed(errorText(e)),
    );
    return () => {
      live = false;
    };
  }, [ws.api]);

  // The live record carries a code made elsewhere; the loaded one carries who made it.
  const invite = readInvite(record) ?? readInvite(ws.state.workspace);
  const maker = invite?.createdBy ? (ws.member(invite.createdBy)?.displayName ?? null) : null;

  const newCode = async () => {
    const answer = await action.run(
      "code",
      () => ws.api.newInviteCode<Record<string, unknown>>(),
      "New invite code made",
    );
    if (answer) setRecord((now) => ({ ...now, ...answer }));
  };

  return (
    <div className="rec-page" data-records-page="invitations">
      <SectionHead
        title="Invitations"
        sub={`Teammates create an account on ${withoutScheme(server)}, then enter the code. The link does both in one go.`}
      />
      <SettingsGroup title="Invite code">
        {invite ? (
          <div className="rec-code">
            <code className="rec-code__value" aria-label="Invite code">
              {invite.code}
            </code>
            <div className="rec-code__actions">
              <Button
                variant="secondary"
                size="sm"
                icon="copy"
                onClick={() => void copy(invite.code, "Invite code copied")}
              >
                Copy
              </Button>
              <Button
                variant="secondary"
                size="sm"
                icon="link"
                onClick={() => void copy(inviteLink(server, invite.code), "Invite link copied")}
              >
                Copy link
              </Button>
              {owner && (
                <ConfirmButton
                  icon="refresh-cw"
                  confirmLabel="Replace it; the old code stops working"
                  disabled={action.busy === "code"}
                  onConfirm={() => void newCode()}
                >
                  New code
                </ConfirmButton>
              )}
            </div>
            <p className="rec-muted">{madeLine(invite, maker)}</p>
          </div>
        ) : (
          <Pending error={failed} />
        )}
      </SettingsGroup>
      <SettingsGroup title="Email an invite">
        {ws.capabilities.mail ? (
          <EmailInvites />
        ) : owner ? (
          <SettingsRow
            icon="mail"
            title="Email is off"
            detail="Set up an SMTP server to send invites from here."
            onClick={() => onNavigate({ tab: "workspace", workspaceSection: "email" })}
          />
        ) : (
          <p className="rec-muted">Share the code or the link instead.</p>
        )}
      </SettingsGroup>
    </div>
  );
}

function EmailInvites() {
  const ws = useWorkspace();
  const toast = useToast();
  const [typed, setTyped] = useState("");
  const [busy, setBusy] = useState(false);
  const [refused, setRefused] = useState<string[]>([]);
  const addresses = splitAddresses(typed);

  const send = async () => {
    setBusy(true);
    setRefused([]);
    try {
      const { sent = [], failed = [] } = await ws.api.sendInvites(addresses);
      // Only the failed addresses stay, to try again or share the code with.
      setTyped(failed.join(", "));
      setRefused(failed);
      if (sent.length > 0) toast(`Invite sent to ${listAddresses(sent)}`);
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };

  return (
    <form
      className="rec-invite"
      onSubmit={(e) => {
        e.preventDefault();
        if (addresses.length > 0 && !busy) void send();
      }}
    >
      <Field label="Email addresses, separated by commas">
        <TextInput
          value={typed}
          placeholder="ana@example.com, bo@example.com"
          onChange={(e) => setTyped(e.target.value)}
        />
      </Field>
      {refused.length > 0 && (
        <Banner tone="danger">
          Couldn't email {listAddresses(refused)}. Share the code instead.
        </Banner>
      )}
      <div className="rec-invite__actions">
        <Button type="submit" icon="mail" disabled={addresses.length === 0 || busy}>
          {busy ? "Sending…" : "Send invite"}
        </Button>
      </div>
    </form>
  );
}
