// The GitHub entry's panel in Settings › Workspace › Connections: connecting the workspace's
// app by manifest, where it's installed, people's logins, the advanced set-up and Disconnect.
import { useCallback, useEffect, useRef, useState } from "react";
import { useToast, Banner, Button, ConfirmButton } from "../../../ui";
import type { GithubPanelProps } from "../../connections/registry";
import { Advanced } from "./Advanced";
import { Accounts } from "./Accounts";
import { usePanelKit, type PanelKit } from "./kit";
import type { GithubPanelState } from "./load";
import { fingerprint, hostOf, waitForGithub, type GithubWait, type WaitKind } from "./logic";
import { People } from "./People";
import "./github.css";

const LEAD =
  "Opens GitHub in your browser, where you allow the workspace's app and choose the accounts, organizations and repositories it reaches. Rooms can then follow repositories, issues can become tasks, and agents can get GitHub tools.";
const WAITING: Record<WaitKind, string> = {
  create:
    " Create the app on GitHub, then choose the accounts, organizations and repositories it reaches. This updates when it's done.",
  install:
    " Choose the account or organization, and its repositories. This updates when it's done.",
};
const DISCONNECT_NOTE =
  "Pellmora forgets the app, uninstalls it from every account above, and rooms stop following GitHub. People's linked accounts go too. The app itself stays on GitHub: delete it there if you don't need it.";

/** The wait for GitHub: started by "Connect GitHub" or "Add an account or organization". */
function useGithubWait(kit: PanelKit, reload: () => void) {
  const toast = useToast();
  const [waiting, setWaiting] = useState<WaitKind | null>(null);
  const [unreachable, setUnreachable] = useState<string | null>(null);
  const wait = useRef<GithubWait | null>(null);
  const { client, settings, run, open } = kit;

  // Leaving the panel or the workspace ends the wait; a late answer then does nothing.
  useEffect(
    () => () => {
      wait.current?.stop();
      wait.current = null;
    },
    [client],
  );

  const cancel = useCallback(() => {
    wait.current?.stop();
    wait.current = null;
    setWaiting(null);
  }, []);

  const begin = useCallback(
    async (kind: WaitKind) => {
      const answer = await run(kind, async () =>
        kind === "create"
          ? client.startManifest()
          : { ...(await client.startInstall()), reachable: true, webhookUrl: "" },
      );
      if (!answer || !open(answer.url)) return;
      if (kind === "create") setUnreachable(answer.reachable ? null : hostOf(answer.webhookUrl));
      wait.current?.stop();
      setWaiting(kind);
      wait.current = waitForGithub({
        kind,
        start: fingerprint(settings),
        load: client.settings,
        onInstall: () => {
          setWaiting("install");
          reload();
        },
        onDone: (text) => {
          wait.current = null;
          setWaiting(null);
          toast(text);
          reload();
        },
        onGiveUp: () => {
          wait.current = null;
          setWaiting(null);
        },
      });
    },
    [client, settings, run, open, toast, reload],
  );
  return { waiting, unreachable, begin, cancel };
}

export function GithubAppPanel({
  state,
  canManage,
  reload,
  tools,
  advanced,
}: GithubPanelProps<GithubPanelState>) {
  const kit = usePanelKit(state.settings, state.links, canManage, reload);
  const { waiting, unreachable, begin, cancel } = useGithubWait(kit, reload);
  const { settings, owner, busy, run, client } = kit;
  const verified = !!settings.verifiedAt;

  let connect = null;
  if (waiting) {
    connect = (
      <div className="pm-gh__waiting" role="status">
        <p>
          <strong>Finish in your browser.</strong>
          {WAITING[waiting]}
        </p>
        <Button size="sm" variant="secondary" onClick={cancel}>
          Cancel
        </Button>
      </div>
    );
  } else if (!verified) {
    connect = (
      <div className="pm-conn__block">
        <p className="pm-conn__muted">{LEAD}</p>
        {owner ? (
          <Button size="sm" disabled={busy !== null} onClick={() => void begin("create")}>
            Connect GitHub
          </Button>
        ) : (
          <p className="pm-conn__muted">A workspace owner connects it.</p>
        )}
      </div>
    );
  }

  return (
    <div className="pm-gh" data-testid="github-app-panel">
      {unreachable && (
        <Banner tone="warning">
          GitHub can't reach this server at {unreachable}, so the app will be made but its events
          won't arrive. Give the server a public address (PUBLIC_URL) for rooms and tasks to hear
          from GitHub.
        </Banner>
      )}
      {connect}
      {verified && <Accounts kit={kit} waiting={!!waiting} onAdd={() => void begin("install")} />}
      {verified && <People kit={kit} />}
      {tools}
      <Advanced kit={kit} waiting={!!waiting} advanced={advanced} />
      {owner && settings.configured && (
        <section className="pm-conn__block" aria-label="Disconnect GitHub">
          <p className="pm-conn__muted">{DISCONNECT_NOTE}</p>
          <ConfirmButton
            variant="danger"
            confirmLabel="Disconnect GitHub"
            disabled={busy !== null}
            onConfirm={() => void run("disconnect", client.disconnect, "GitHub is disconnected")}
          >
            Disconnect GitHub
          </ConfirmButton>
        </section>
      )}
    </div>
  );
}
