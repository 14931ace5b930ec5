// The person's own GitHub connection: who they are on GitHub, connecting (acting as them, or
// identified only) through a sign-in in the browser, acting as them, and disconnecting.
import { useCallback, useEffect, useState } from "react";
import { useAction } from "../../agents/useAction";
import { Button, Toggle, useToast } from "../../ui";
import { AccountCard } from "./AccountCard";
import { clearConnected } from "./check";
import {
  useAccountsClient,
  type GithubAppState,
  type GithubLink,
  type GithubSignInBody,
} from "./client";
import {
  GITHUB_ACT_DETAIL,
  githubConnectedToast,
  githubSignedIn,
  githubView,
  myGithubLink,
} from "./logic";
import { useBrowserSignIn } from "./useBrowserSignIn";

export interface GithubCardProps {
  owner: boolean;
  memberId: string | undefined;
  /** The viewer in this workspace: waits stop when it changes, and their check is cleared. */
  scope: string | null;
  signInFeature: boolean;
  connectFeature: boolean;
}

interface Loaded {
  settings: GithubAppState;
  links: GithubLink[];
}

export function GithubCard({
  owner,
  memberId,
  scope,
  signInFeature,
  connectFeature,
}: GithubCardProps) {
  const client = useAccountsClient();
  const action = useAction();
  const toast = useToast();
  const signIn = useBrowserSignIn(scope);
  const [loaded, setLoaded] = useState<Loaded | null>(null);

  const reload = useCallback(
    () =>
      Promise.all([client.githubSettings(), client.githubLinks()]).then(
        ([settings, links]) => setLoaded({ settings, links }),
        // Not shown until both are known.
        () => {},
      ),
    [client],
  );
  useEffect(() => {
    void reload();
  }, [reload]);

  if (!loaded) return null;
  const view = githubView({ ...loaded, memberId, owner, signInFeature, connectFeature });
  const forget = () => {
    if (scope) clearConnected(scope);
  };

  const connect = (name: string, body: GithubSignInBody) => {
    const act = body.act === true;
    return action.run(name, () =>
      signIn.begin(() => client.githubSignIn(body), {
        load: client.githubLinks,
        done: (links) => githubSignedIn(myGithubLink(links, memberId), act),
        onDone: (links) => {
          setLoaded((now) => (now ? { ...now, links } : now));
          forget();
          const link = myGithubLink(links, memberId);
          if (link) toast(githubConnectedToast(link, act, connectFeature));
        },
      }),
    );
  };
  const stopActing = () =>
    action.run(
      "act",
      () => client.githubStopActing().then(reload),
      "Buttons on GitHub updates act as the app again",
    );
  const unlink = () =>
    action.run(
      "unlink",
      () =>
        client.githubUnlinkMine().then(() => {
          forget();
          return reload();
        }),
      "Disconnected from GitHub",
    );
  const busy = action.busy !== null;

  return (
    <AccountCard
      service="github"
      title="GitHub"
      who={view.who}
      connected={view.state === "connected"}
      detail={view.detail}
      note={view.cantConnect}
      waiting={signIn.waiting}
      onReopen={signIn.reopen}
      connect={
        view.connectLabel && (
          <Button
            size="sm"
            disabled={busy}
            onClick={() => void connect("connect", { act: view.act })}
          >
            {view.connectLabel}
          </Button>
        )
      }
      onDisconnect={view.link ? () => void unlink() : null}
      busy={busy}
    >
      {view.identifyOnly && !signIn.waiting && (
        <p className="pm-account__note">
          Rather not let Pellmora act as you?{" "}
          <Button
            variant="link"
            size="sm"
            disabled={busy}
            onClick={() => void connect("identify", { act: false, identifyOnly: true })}
          >
            Connect to be identified only
          </Button>
          . You can change this later.
        </p>
      )}
      {view.canAct && view.link && (
        <Toggle
          label="Act as me"
          detail={view.link.actsAsSelf ? GITHUB_ACT_DETAIL.on : GITHUB_ACT_DETAIL.off}
          checked={view.link.actsAsSelf}
          disabled={busy || signIn.waiting}
          onChange={(on) => void (on ? connect("act", { act: true }) : stopActing())}
        />
      )}
    </AccountCard>
  );
}
