// Letting other workspaces on this server install the relay from a link.
import { COPY_FAILED_TEXT, Button, useCopyText, useToast } from "../../ui";
import { CardSection, type CardContext } from "./cardParts";
import { sharingText } from "./cardLogic";

export function SharingSection({ ctx }: { ctx: CardContext }) {
  const { relay, api, run, busy } = ctx;
  const copyText = useCopyText();
  const toast = useToast();
  const share = (distributable: boolean) =>
    run(() => api.update(relay.id, { distributable }), { relay: (r) => r });
  const copy = async (link: string) => {
    let ok: boolean;
    try {
      ok = await copyText(link);
    } catch {
      ok = false;
    }
    if (ok) toast("Link copied. Send it to an owner of the other workspace.");
    else toast(COPY_FAILED_TEXT, { tone: "danger" });
  };
  const link = relay.distributable ? relay.installUrl : null;
  return (
    <CardSection
      name="sharing"
      title="Sharing"
      hint="Other workspaces on this server can install it from a link. Each one's owners allow what it asks for, and choose its rooms."
    >
      <div className="pm-relay-item__line">
        <span>{sharingText(relay)}</span>
        <Button
          size="sm"
          variant="secondary"
          disabled={busy}
          onClick={() => void share(!relay.distributable)}
        >
          {relay.distributable ? "Stop sharing" : "Share it"}
        </Button>
      </div>
      {link && (
        <div className="pm-relay-item__line">
          <code className="pm-relay-item__link">{link}</code>
          <Button size="sm" variant="secondary" icon="copy" onClick={() => void copy(link)}>
            Copy link
          </Button>
        </div>
      )}
      {relay.distributable && (relay.installs ?? 0) > 0 && (
        <p className="pm-relay-item__muted">
          Stopping sharing keeps it where it's installed; only new installs stop.
        </p>
      )}
    </CardSection>
  );
}
