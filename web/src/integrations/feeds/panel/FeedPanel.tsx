// A feed's panel inside its Connections entry: owners connect the service and manage it; others
// see whether it's connected and which rooms follow it. The URL and secret a connect answers
// live in this component only, and are forgotten on "Disconnect", "Connect again" and leaving.
import { useCallback, useState } from "react";
import { useAction } from "../../../agents/useAction";
import { Badge, Button } from "../../../ui";
import type { FeedPanelProps } from "../../connections/registry";
import { useFeedsClient, type FeedSource, type FeedUpdate } from "../client";
import { scopeShown, type FeedServiceInfo } from "../services";
import { ConnectSteps, type Shown } from "./ConnectSteps";
import { SourceSettings } from "./SourceSettings";
import { notMadeYet, pastesSecret, statusBadge, withoutShownOnce } from "./rules";
import "./feeds.css";

/** One change of the source: its answer replaces the source, without what is shown only once. */
type RunChange = (
  name: string,
  send: () => Promise<FeedSource>,
  done?: string,
) => Promise<FeedSource | undefined>;

/** A change of this service's source, through the one routine. */
export type RunUpdate = (
  name: string,
  update: FeedUpdate,
  done?: string,
) => Promise<FeedSource | undefined>;

export function FeedPanel({
  service,
  source,
  canManage,
  replace,
  tools,
}: FeedPanelProps<FeedSource>) {
  const client = useFeedsClient();
  const { busy, run } = useAction();
  const [shown, setShown] = useState<Shown | null>(null);

  const change = useCallback<RunChange>(
    async (name, send, done) => {
      const answer = await run(name, send, done);
      if (answer) replace(withoutShownOnce(answer));
      return answer;
    },
    [run, replace],
  );

  const name = service.name;
  const update = useCallback<RunUpdate>(
    (action, body, done) => change(action, () => client.update(name, body), done),
    [change, client, name],
  );
  const connect = async () => {
    setShown(null);
    const answer = await change("connect", () => client.makeUrl(name));
    if (answer?.webhookUrl) setShown({ url: answer.webhookUrl, secret: answer.signingSecret });
  };
  const disconnect = async () => {
    setShown(null);
    await change("remove", () => client.remove(name), `${service.label} disconnected`);
  };

  if (!canManage) return <NonOwnerView service={service} source={source} tools={tools} />;
  const disabled = busy !== null;

  if (notMadeYet(source, shown?.url ?? null)) {
    return (
      <div className="pm-feed">
        <p className="pm-feed__text">
          Rooms follow a {service.label} {service.scope} and hear what happens there.{" "}
          {pastesSecret(service, source)
            ? `Connecting gives you a URL to add in ${service.label}; then you paste back the secret ${service.label} shows.`
            : `Connecting gives you a URL and a secret to add in ${service.label}: that's all.`}
        </p>
        <div>
          <Button size="sm" disabled={disabled} onClick={() => void connect()}>
            Connect {service.label}
          </Button>
        </div>
        {tools}
      </div>
    );
  }

  return (
    <div className="pm-feed">
      <ConnectSteps
        service={service}
        source={source}
        shown={shown}
        disabled={disabled}
        onSecret={(secret) =>
          update(
            "secret",
            { secret },
            `Secret saved. Rooms can follow a ${service.scope} once ${service.label} sends its first event.`,
          )
        }
      />
      <SourceSettings
        service={service}
        source={source}
        disabled={disabled}
        update={update}
        onConnectAgain={() => void connect()}
        onDisconnect={() => void disconnect()}
      />
      <RoomsFollowing service={service} source={source} />
      {tools}
    </div>
  );
}

export function StatusBadge({ source }: { source: FeedSource }) {
  const badge = statusBadge(source);
  return <Badge tone={badge.tone}>{badge.text}</Badge>;
}

function RoomsFollowing({ service, source }: { service: FeedServiceInfo; source: FeedSource }) {
  return (
    <section className="pm-conn__block" aria-label="Rooms following">
      <h4 className="pm-conn__block-title">Rooms following</h4>
      {source.rooms.length ? (
        <ul className="pm-feed__rooms">
          {source.rooms.map((room) => (
            <li key={`${room.roomId} ${room.scope}`}>
              #{room.roomName} · {scopeShown(service, room.scope)}
            </li>
          ))}
        </ul>
      ) : (
        <p className="pm-feed__muted">
          No room follows a {service.scope} yet: type{" "}
          <code>
            /{service.name} subscribe {service.example}
          </code>{" "}
          in one.
        </p>
      )}
    </section>
  );
}

function NonOwnerView({
  service,
  source,
  tools,
}: {
  service: FeedServiceInfo;
  source: FeedSource;
  tools: FeedPanelProps["tools"];
}) {
  return (
    <div className="pm-feed">
      <p className="pm-feed__text">
        {source.ready
          ? `${service.label} is connected. Rooms follow a ${service.scope} in their details, or with /${service.name} subscribe.`
          : "Not connected yet. A workspace owner connects it here."}
      </p>
      <div className="pm-feed__badges">
        <StatusBadge source={source} />
        {source.buttons && <Badge tone="info">Buttons on</Badge>}
      </div>
      {source.ready && <RoomsFollowing service={service} source={source} />}
      {tools}
    </div>
  );
}
