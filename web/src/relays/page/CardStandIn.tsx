// A relay's plain card, drawn until the full card arrives: its name, handle and a secret just
// made for it.
import type { RelayCardProps } from "./cardProps";
import { IssuedSecret } from "./IssuedSecret";
import { RelayFace } from "./parts";

export function CardStandIn({ relay, secret, onSecretDone, full }: RelayCardProps) {
  return (
    <article className="pm-relay-card" data-relay-card={relay.id}>
      <RelayFace name={relay.name} kind={relay.kind} line={full ? `@${relay.handle}` : undefined}>
        <span className="pm-relay-face__about">{relay.description || "No description."}</span>
      </RelayFace>
      {secret && <IssuedSecret secret={secret} relay={relay} server="" onDone={onSecretDone} />}
    </article>
  );
}
