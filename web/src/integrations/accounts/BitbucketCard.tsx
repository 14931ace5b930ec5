// The person's own Bitbucket account: linked through a sign-in in the browser, and whether
// the buttons on Bitbucket updates act as them.
import { useCallback, useEffect, useState } from "react";
import { useAction } from "../../agents/useAction";
import { Button, Toggle, useToast } from "../../ui";
import { AccountCard } from "./AccountCard";
import { useAccountsClient, type BitbucketMe } from "./client";
import { BITBUCKET_ACT_DETAIL, bitbucketView } from "./logic";
import { useBrowserSignIn } from "./useBrowserSignIn";

export function BitbucketCard({ owner, scope }: { owner: boolean; scope: string | null }) {
  const client = useAccountsClient();
  const action = useAction();
  const toast = useToast();
  const signIn = useBrowserSignIn(scope);
  // Null while loading; a failed load hides the card.
  const [me, setMe] = useState<BitbucketMe | null | "failed">(null);

  const reload = useCallback(
    () =>
      client.bitbucketMe().then(
        (record) => setMe(record),
        () => setMe((now) => (now === null ? "failed" : now)),
      ),
    [client],
  );
  useEffect(() => {
    void reload();
  }, [reload]);

  if (me === null || me === "failed") return null;
  const view = bitbucketView(me, owner);

  const connect = (act: boolean) =>
    action.run(act ? "act" : "connect", () =>
      signIn.begin(() => client.bitbucketSignIn(act), {
        load: client.bitbucketMe,
        done: (record) => record.account !== null && (!act || record.actsAsSelf),
        onDone: (record) => {
          setMe(record);
          toast(act ? "Buttons on Bitbucket updates now act as you" : "Connected to Bitbucket");
        },
      }),
    );
  const stopActing = () =>
    action.run(
      "act",
      () => client.bitbucketStopActing().then(reload),
      "Buttons on Bitbucket updates act as the relay again",
    );
  const unlink = () =>
    action.run(
      "unlink",
      () => client.bitbucketUnlink().then(reload),
      "Disconnected from Bitbucket",
    );

  const busy = action.busy !== null;
  return (
    <AccountCard
      service="bitbucket"
      title="Bitbucket"
      who={view.who}
      connected={view.linked}
      detail={view.detail}
      note={view.cantConnect}
      waiting={signIn.waiting}
      onReopen={signIn.reopen}
      connect={
        !view.linked &&
        me.signIn && (
          <Button size="sm" disabled={busy} onClick={() => void connect(false)}>
            Connect Bitbucket
          </Button>
        )
      }
      onDisconnect={view.linked ? () => void unlink() : null}
      busy={busy}
    >
      {view.canAct && (
        <Toggle
          label="Act as me"
          detail={me.actsAsSelf ? BITBUCKET_ACT_DETAIL.on : BITBUCKET_ACT_DETAIL.off}
          checked={me.actsAsSelf}
          disabled={busy || signIn.waiting}
          onChange={(on) => void (on ? connect(true) : stopActing())}
        />
      )}
    </AccountCard>
  );
}
