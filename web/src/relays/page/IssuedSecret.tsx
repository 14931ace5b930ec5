// A secret the server made, shown this once: the secret with Copy, how to use it, and why to
// keep it safe. It lives in the page's state only, and "Done" lets it go.
import { Banner, Button, Icon, SecretValue, TerminalBlock } from "../../ui";
import {
  secretTexts,
  serverOrPlaceholder,
  signatureSample,
  tokenSample,
  webhookSample,
} from "../logic";
import type { IssuedSecret as Issued, Relay } from "../types";
import "./relaysPage.css";

export interface IssuedSecretProps {
  secret: Issued;
  relay: Relay;
  /** The active server's address, for the samples. */
  server: string;
  onDone: () => void;
}

function sampleOf(secret: Issued, relay: Relay, server: string): string[] {
  if (secret.kind === "token")
    return tokenSample(serverOrPlaceholder(server), secret.secret, relay.rooms[0]?.name);
  if (secret.kind === "webhook") return webhookSample(secret.secret, relay.name);
  return signatureSample();
}

export function IssuedSecret({ secret, relay, server, onDone }: IssuedSecretProps) {
  const texts = secretTexts(secret.kind, relay.name);
  return (
    <section className="pm-relay-secret" aria-label={texts.title} data-secret-kind={secret.kind}>
      <h4 className="pm-relay-secret__title">
        <Icon name="check" size={16} />
        {texts.title}
      </h4>
      <SecretValue secret={secret.secret} />
      <TerminalBlock
        file
        label={secret.kind === "signing" ? "Check the signature" : "Try it"}
        lines={sampleOf(secret, relay, server)}
      />
      <Banner tone="warning" icon="shield-alert">
        <strong>{texts.once}</strong> {texts.leak}
      </Banner>
      <div className="pm-relay-secret__foot">
        <Button onClick={onDone}>Done</Button>
      </div>
    </section>
  );
}
