// A held knowledge item: what the agent wants to write, for the person it worked for to share
// or discard. The store's list follows the "knowledge.held" event the server sends after.
import { useId, useState } from "react";
import { useLiveWorkspace, type Held } from "../../../lib/live";
import { Button, Icon } from "../../../ui";
import { useAction } from "../../useAction";
import { useNameOf } from "../owner";
import { heldHead, heldIntro, heldItem, sharedToast } from "./phrases";
import "./held.css";

export function HeldCard({ item: raw }: { item: Held }) {
  const live = useLiveWorkspace();
  const nameOf = useNameOf();
  const { busy, run } = useAction();
  const [showing, setShowing] = useState(false);
  const item = heldItem(raw);
  const headId = useId();
  const bodyId = useId();
  const decide = (decision: "share" | "discard") =>
    void run(
      decision,
      () => live.api.decideHeld(item.id, decision),
      () => (decision === "share" ? sharedToast(item) : "Discarded"),
    );
  return (
    <article className="pm-held" aria-labelledby={headId}>
      <header className="pm-held__head">
        <Icon name="book-open" size={16} />
        <span id={headId}>{heldHead(item, nameOf(item.agentId))}</span>
      </header>
      <p className="pm-held__intro">{heldIntro(item)}</p>
      {item.text && <blockquote className="pm-held__summary">“{item.text}”</blockquote>}
      {item.body && showing && (
        <pre id={bodyId} className="pm-held__body">
          {item.body}
        </pre>
      )}
      <div className="pm-held__actions">
        {item.body && (
          <Button
            variant="ghost"
            size="sm"
            aria-expanded={showing}
            aria-controls={showing ? bodyId : undefined}
            onClick={() => setShowing((s) => !s)}
          >
            {showing ? "Hide the change" : "Show the change"}
          </Button>
        )}
        <span className="pm-held__spacer" />
        <Button variant="secondary" size="sm" disabled={!!busy} onClick={() => decide("discard")}>
          Discard
        </Button>
        <Button variant="agent" size="sm" disabled={!!busy} onClick={() => decide("share")}>
          Share
        </Button>
      </div>
    </article>
  );
}
