// A room's Follows tab: what it follows of each feed service, and with what.
import { useEffect, useMemo, useState } from "react";
import { useAction } from "../../../agents/useAction";
import type { RoomDetailTabProps } from "../../../rooms/details/tabs";
import { useWorkspace } from "../../../lib/live";
import { errorText } from "../../../lib/api/errors";
import { Button, ConfirmButton, Icon, Spinner, Tabs, TextInput, useToast } from "../../../ui";
import { useFeedsClient, type FeedSubscription } from "../client";
import { FEED_SERVICE_INFO, feedServiceInfo, type FeedServiceInfo } from "../services";
import {
  afterUnsubscribe,
  countsByService,
  followName,
  replaceFollow,
  toggleFeature,
} from "./logic";
import { FeatureChips, SetUpNote } from "./parts";
import "./follows.css";

export function FollowsTab({ room, service: asked }: RoomDetailTabProps) {
  const ws = useWorkspace();
  const client = useFeedsClient();
  const toast = useToast();
  const [name, setName] = useState(() => feedServiceInfo(asked ?? "")?.name ?? "linear");
  const service = feedServiceInfo(name)!;
  const [subs, setSubs] = useState<FeedSubscription[] | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  /** The connected services; null until the workspace's sources are known. */
  const [ready, setReady] = useState<ReadonlySet<string> | null>(null);

  useEffect(() => {
    let live = true;
    client.subscriptions(room.id).then(
      (list) => live && setSubs(list),
      (error: unknown) => live && setLoadError(errorText(error)),
    );
    client.sources().then(
      (sources) => live && setReady(new Set(sources.filter((s) => s.ready).map((s) => s.service))),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [client, room.id]);

  const counts = useMemo(() => countsByService(subs ?? []), [subs]);
  const tabs = FEED_SERVICE_INFO.map((s) => ({
    id: s.name,
    label: (
      <>
        {s.label} <span className="pm-follows__count">{counts.get(s.name) ?? 0}</span>
      </>
    ),
  }));

  const update = (sub: FeedSubscription, next: FeedSubscription | null) =>
    setSubs((list) => replaceFollow(list ?? [], sub, next));

  return (
    <div className="pm-follows">
      <Tabs
        tabs={tabs}
        value={name}
        onChange={(id) => setName(id as typeof name)}
        aria-label="Services"
        className="pm-follows__services"
      />
      <p className="pm-follows__lead">
        <Icon name={service.glyph} size={16} />
        <span>
          {service.lead} You can also type{" "}
          <code>
            /{service.name} subscribe {service.example}
          </code>
          .
        </span>
      </p>
      {loadError ? (
        <p className="pm-follows__note">{loadError}</p>
      ) : subs === null ? (
        <Spinner />
      ) : (
        <ServiceFollows
          key={service.name}
          roomId={room.id}
          service={service}
          ready={ready === null ? null : ready.has(service.name)}
          owner={ws.me?.role === "owner"}
          subs={subs.filter((s) => s.service === service.name)}
          update={update}
          refuse={(text) => toast(text, { tone: "danger" })}
          client={client}
        />
      )}
    </div>
  );
}

interface ServiceFollowsProps {
  roomId: string;
  service: FeedServiceInfo;
  /** Null until the workspace's sources are known. */
  ready: boolean | null;
  owner: boolean;
  subs: FeedSubscription[];
  update: (sub: FeedSubscription, next: FeedSubscription | null) => void;
  refuse: (text: string) => void;
  client: ReturnType<typeof useFeedsClient>;
}

function ServiceFollows({
  roomId,
  service,
  ready,
  owner,
  subs,
  update,
  refuse,
  client,
}: ServiceFollowsProps) {
  const action = useAction();
  const [scope, setScope] = useState("");
  const busy = action.busy !== null;

  if (ready === false) {
    return (
      <SetUpNote
        text={`Following a ${service.scope} needs ${service.label} set up for the workspace. A workspace owner does that in Settings › Workspace › Connections.`}
        owner={owner}
        section={service.name}
        action={`Set up ${service.label}`}
      />
    );
  }

  const follow = async (typed: string) => {
    const answer = await action.run("follow", () =>
      client.subscribe(roomId, { service: service.name, scope: typed }),
    );
    if (!answer) return;
    update(answer.subscription, answer.subscription);
    if (typed !== "*") setScope("");
  };

  const toggle = async (sub: FeedSubscription, feature: string) => {
    const asked = toggleFeature(service, sub, feature);
    if (asked.kind === "refuse") return refuse(asked.text);
    if (asked.kind === "subscribe") {
      const answer = await action.run(feature, () => client.subscribe(roomId, asked.body));
      if (answer) update(sub, answer.subscription);
    } else {
      const answer = await action.run(feature, () => client.unsubscribe(roomId, asked.body));
      if (answer) update(sub, afterUnsubscribe(sub, answer));
    }
  };

  const unfollow = async (sub: FeedSubscription) => {
    const body = { service: service.name, scope: sub.scope };
    const answer = await action.run("unfollow", () => client.unsubscribe(roomId, body));
    if (answer) update(sub, null);
  };

  const typed = scope.trim();
  const followsEvery = subs.some((s) => s.scope === "*");
  return (
    <>
      <div className="pm-follows__add">
        <TextInput
          value={scope}
          placeholder={service.placeholder}
          aria-label={service.placeholder}
          onChange={(e) => setScope(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && typed && !busy) {
              e.preventDefault();
              void follow(typed);
            }
          }}
        />
        <Button size="sm" disabled={!typed || busy} onClick={() => void follow(typed)}>
          Follow
        </Button>
        {!followsEvery && (
          <Button
            size="sm"
            variant="secondary"
            disabled={ready === null || busy}
            onClick={() => void follow("*")}
          >
            Follow {service.every}
          </Button>
        )}
      </div>
      {subs.length === 0 && ready && (
        <p className="pm-follows__note">
          This room doesn't follow any {service.label} {service.scope} yet.
        </p>
      )}
      <ul className="pm-follows__rows">
        {subs.map((sub) => (
          <li key={sub.id ?? sub.scope} className="pm-follows__row">
            <div className="pm-follows__head">
              <span className="pm-follows__scope">{followName(service, sub.scope)}</span>
              <ConfirmButton
                size="sm"
                variant="ghost"
                confirmLabel="Unfollow"
                disabled={busy}
                onConfirm={() => void unfollow(sub)}
              >
                Unfollow
              </ConfirmButton>
            </div>
            <FeatureChips
              chips={service.featureInfo}
              on={sub.features}
              label="What it hears about"
              disabled={busy}
              toggle={(id) => void toggle(sub, id)}
            />
          </li>
        ))}
      </ul>
    </>
  );
}
