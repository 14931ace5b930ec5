// "Needs your OK": permission requests and run approvals answered from the tray.
import { Avatar, Button, IconButton, Spinner } from "../ui";
import type { NavTarget } from "./host";
import type { Snapshot, WaitingItem } from "./model";
import { AllClear, CardHeading, TrayLink } from "./parts";
import { requestKey, requestsView } from "./texts";

export interface RequestsCardProps {
  snapshot: Snapshot;
  busy: string | null;
  answer(item: WaitingItem, yes: boolean): void;
  open(target: NavTarget): void;
}

export function RequestsCard({ snapshot, busy, answer, open }: RequestsCardProps) {
  const { shown, linkPrefix } = requestsView(snapshot);
  if (shown.length === 0) {
    return (
      <section className="tp-card">
        <CardHeading icon="hand">Needs your OK</CardHeading>
        <AllClear>Nothing waiting</AllClear>
      </section>
    );
  }
  return (
    <section className="tp-card tp-wide tp-card--attention">
      <CardHeading icon="hand">
        Needs your OK <span className="tp-count tp-count--warn">{snapshot.waiting}</span>
      </CardHeading>
      <ul className="tp-asks">
        {shown.map((item) => (
          <Request
            key={requestKey(item)}
            item={item}
            busy={busy === requestKey(item)}
            answer={answer}
          />
        ))}
      </ul>
      {linkPrefix !== null && (
        <TrayLink onClick={() => open({ kind: "approvals" })}>
          {linkPrefix}Review in Pellmora
        </TrayLink>
      )}
    </section>
  );
}

interface RequestProps {
  item: WaitingItem;
  busy: boolean;
  answer(item: WaitingItem, yes: boolean): void;
}

function Request({ item, busy, answer }: RequestProps) {
  const permission = item.kind === "permission";
  return (
    <li className="tp-ask">
      <Avatar kind="agent" name={item.agentName} size={22} />
      <div className="tp-ask__main">
        <div className="tp-ask__top">
          <span className="tp-ellipsis">
            <b>{item.agentName}</b> {permission ? "asks to" : "was asked"}
          </span>
          <span className="tp-ask__buttons">
            {busy ? (
              <Spinner size={14} />
            ) : permission ? (
              <>
                <IconButton icon="x" label="Deny" size="sm" onClick={() => answer(item, false)} />
                <Button variant="agent" size="sm" icon="check" onClick={() => answer(item, true)}>
                  Allow
                </Button>
              </>
            ) : (
              <>
                <IconButton
                  icon="x"
                  label="Decline"
                  size="sm"
                  onClick={() => answer(item, false)}
                />
                <Button variant="agent" size="sm" onClick={() => answer(item, true)}>
                  Approve
                </Button>
              </>
            )}
          </span>
        </div>
        {permission ? (
          <code className="tp-code">{item.title}</code>
        ) : (
          <q className="tp-quote">{item.title}</q>
        )}
        <p className="tp-meta">
          {item.where}
          {item.from && ` · from ${item.from}`}
        </p>
      </div>
    </li>
  );
}
