// The numbered steps of connecting a feed: add the URL in the service, paste its secret back
// (only when the service makes it), and wait for its first event.
import type { ReactNode } from "react";
import { Banner, Steps } from "../../../ui";
import type { FeedSource } from "../client";
import type { FeedServiceInfo } from "../services";
import { CopyValue, EmphasisedText, SecretField } from "./parts";
import { connectSteps, eventTime, isConnected, type StepModel } from "./rules";

/** What a connect answered, shown this once. */
export interface Shown {
  url: string;
  secret?: string;
}

interface ConnectStepsProps {
  service: FeedServiceInfo;
  source: FeedSource;
  shown: Shown | null;
  disabled: boolean;
  onSecret(secret: string): Promise<unknown>;
}

export function ConnectSteps({ service, source, shown, disabled, onSecret }: ConnectStepsProps) {
  const { label } = service;
  const connected = isConnected(source);
  const details: Record<StepModel["key"], ReactNode> = {
    add: <AddStep service={service} source={source} shown={shown} connected={connected} />,
    paste: (
      <SecretField
        label={service.secret}
        placeholder={source.secretSet ? "Saved. Paste a new one to replace it" : service.secret}
        button="Save"
        disabled={disabled}
        onSend={onSecret}
      />
    ),
    events: <EventsStep service={service} source={source} />,
  };
  const steps = connectSteps(service, source, !!shown).map((step) => ({
    title: step.title,
    detail: details[step.key],
    state: step.done ? "done" : "current",
  }));
  return (
    <section
      className="pm-conn__block"
      aria-label={connected ? `Connected to ${label}` : `Connect ${label}`}
    >
      <h4 className="pm-conn__block-title">
        {connected ? `Connected to ${label}` : `Connect ${label}`}
      </h4>
      <Steps steps={steps} />
      {service.after && <p className="pm-feed__muted">{service.after}</p>}
    </section>
  );
}

function AddStep({
  service,
  source,
  shown,
  connected,
}: {
  service: FeedServiceInfo;
  source: FeedSource;
  shown: Shown | null;
  connected: boolean;
}) {
  const { label } = service;
  const made = source.secretFrom === "pellmora" || (!source.secretFrom && service.serverSecret);
  return (
    <div className="pm-feed__step">
      {!connected && (
        <p>
          <EmphasisedText parts={service.setUp} />
        </p>
      )}
      {shown ? (
        <>
          <CopyValue name="URL" value={shown.url} copied="URL copied" />
          {shown.secret && <CopyValue name="Secret" value={shown.secret} copied="Secret copied" />}
          <p className="pm-feed__note">
            Shown only now: copy <b>{shown.secret ? "both" : "it"}</b> before you leave. Connecting
            again makes {shown.secret ? "new ones" : "a new one"}.
          </p>
        </>
      ) : (
        <p className="pm-feed__muted">
          URL ending …{source.urlHint ?? ""}
          {made ? ", with the secret Pellmora made." : "."} Lost {made ? "them" : "it"}? Connect
          again below.
        </p>
      )}
      {!source.reachable && (
        <Banner tone="warning">
          {label} can't reach this server, so its events won't arrive. Give the server a public
          address (PUBLIC_URL) for rooms to hear from {label}.
        </Banner>
      )}
    </div>
  );
}

function EventsStep({ service, source }: { service: FeedServiceInfo; source: FeedSource }) {
  const { label } = service;
  if (source.lastError) {
    return <p className="pm-feed__error">The last one was turned away: {source.lastError}</p>;
  }
  if (source.lastDeliveryAt) {
    return (
      <p>
        Last one {eventTime(source.lastDeliveryAt)}. Follow a {service.scope} from a room:{" "}
        <code>
          /{service.name} subscribe {service.example}
        </code>
        .
      </p>
    );
  }
  return (
    <p className="pm-feed__muted">
      This turns green when {label} sends something
      {service.name === "bitbucket" ? ": push a commit or open a pull request" : ""}.
    </p>
  );
}
