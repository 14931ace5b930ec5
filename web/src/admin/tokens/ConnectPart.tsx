// Settings › Account › Connect your AI tools: the signed-in tools, the four steps that connect
// an app (the command, a token, signing in, the app's configuration) and the instruction.
import { useEffect, useState } from "react";
import { UPGRADE_COMMAND } from "../../auth/UpgradeSteps";
import { homeFolder, hostName } from "../../desktop";
import { hasFeature } from "../../lib/api/features";
import { useWorkspace } from "../../lib/live";
import { SettingsGroup, SettingsRow } from "../../settings";
import { Button, Steps, Tabs, TerminalBlock } from "../../ui";
import {
  APPS,
  SYSTEMS,
  installLine,
  installNote,
  installShell,
  signInLine,
  thisSystem,
  tokenPreset,
  type App,
  type System,
} from "./connect";
import { AppConfig } from "./AppConfig";
import { InstructionPart } from "./InstructionPart";
import { NewTokenDialog } from "./NewTokenDialog";
import { useMine } from "./store";
import { toolState } from "./tokens";
import "./tokens.css";

const LEAD =
  "Let Claude Desktop, Claude Code, Codex or any MCP app talk to Pellmora: ask your agents, post updates, read rooms. They act as you, with your access, and what they post is tagged with the app it came from.";

export function ConnectPart() {
  const ws = useWorkspace();
  const workspace = ws.state.workspace?.name ?? "this workspace";
  const available = hasFeature(
    ws.state.workspace ?? { capabilities: ws.capabilities },
    "api-tokens",
  );
  if (available) return <ConnectSteps workspace={workspace} />;
  return (
    <SettingsGroup title="Connect your AI tools">
      <p className="pm-connect-text">{LEAD}</p>
      <div className="pm-connect-text">
        <p>
          This needs a newer Pellmora server. {workspace}'s server doesn't have API tokens yet, so
          apps can't sign in to it.
        </p>
        {ws.me?.role === "owner" ? (
          <>
            <p>To update, run this in the server's folder:</p>
            <TerminalBlock lines={[UPGRADE_COMMAND]} />
          </>
        ) : (
          <p>Ask a workspace owner to update the server.</p>
        )}
      </div>
    </SettingsGroup>
  );
}

function ConnectSteps({ workspace }: { workspace: string }) {
  const ws = useWorkspace();
  const { list, error, store } = useMine(ws.api);
  const [system, setSystem] = useState<System>(thisSystem);
  const [app, setApp] = useState<App>(() =>
    thisSystem() === "linux" ? "claude-code" : "claude-desktop",
  );
  const [host, setHost] = useState<string | null>(null);
  const [home, setHome] = useState<string | null>(null);
  const [making, setMaking] = useState(false);
  const server = ws.api.server;

  useEffect(() => {
    let live = true;
    void hostName().then((name) => live && setHost(name));
    void homeFolder().then((path) => live && setHome(path));
    return () => {
      live = false;
    };
  }, []);

  const head = (
    <SettingsGroup title="Connect your AI tools">
      <p className="pm-connect-text">{LEAD}</p>
      {list && !list.enabled && (
        <p className="pm-connect-text">
          A workspace owner turned API tokens off here, so apps can't sign in to {workspace} for
          now.
        </p>
      )}
    </SettingsGroup>
  );
  if (list && !list.enabled) return head;

  const now = new Date();
  const active = (list?.tokens ?? []).filter((t) => t.state === "active");
  const appLabel = app === "other" ? "an AI tool" : APPS.find((a) => a.id === app)!.label;

  return (
    <>
      {head}
      <SettingsGroup
        title="Signed-in tools"
        action={
          <Button size="sm" variant="secondary" icon="refresh-cw" onClick={() => void store.load()}>
            Check connection
          </Button>
        }
      >
        {error && !list ? (
          <p className="pm-connect-text" role="alert">
            Couldn't see your tokens.
          </p>
        ) : active.length === 0 ? (
          <p className="pm-connect-text">
            {list
              ? "Nothing yet. Once an app signs in with a token below, it shows here."
              : "Loading…"}
          </p>
        ) : (
          active.map((t) => (
            <SettingsRow key={t.id} icon="plug-zap" title={t.name} detail={toolState(t, now)} />
          ))
        )}
      </SettingsGroup>
      <SettingsGroup>
        <Steps
          steps={[
            {
              state: "current",
              title: "Install the pellmora command",
              detail: (
                <div className="pm-connect-step">
                  <p>It's what your apps start. One line, for your user only.</p>
                  <Tabs
                    aria-label="Your system"
                    tabs={SYSTEMS}
                    value={system}
                    onChange={(id) => setSystem(id as System)}
                  />
                  <TerminalBlock label={installShell(system)} lines={[installLine(system)]} />
                  <p className="pm-connect-muted">
                    Check it with pellmora --version. {installNote(system)}
                  </p>
                </div>
              ),
            },
            {
              state: "current",
              title: "Make an API token",
              detail: (
                <div className="pm-connect-step">
                  <p>
                    A token made for one app, so you can see it's in use and revoke it on its own.
                  </p>
                  <div>
                    <Button icon="key-round" onClick={() => setMaking(true)}>
                      Make a token for {appLabel}
                    </Button>
                  </div>
                  <p className="pm-connect-muted">
                    Read and write · rooms, messages, files, to-dos, search and agents · 90 days.
                    Copy it when it's shown.
                  </p>
                </div>
              ),
            },
            {
              state: "current",
              title: "Sign in with it",
              detail: (
                <div className="pm-connect-step">
                  <p>
                    With the token copied, run this. It reads the token from the clipboard, so it
                    never shows on screen or in your history.
                  </p>
                  <TerminalBlock
                    label={installShell(system)}
                    lines={[signInLine(system, server)]}
                  />
                  {system === "linux" && (
                    <p className="pm-connect-muted">On Wayland, use wl-paste instead of xclip.</p>
                  )}
                </div>
              ),
            },
            {
              state: "current",
              title: "Add Pellmora to your app",
              detail: (
                <div className="pm-connect-step">
                  <Tabs
                    aria-label="Your app"
                    tabs={APPS}
                    value={app}
                    onChange={(id) => setApp(id as App)}
                  />
                  <AppConfig app={app} system={system} server={server} home={home} />
                  <p className="pm-connect-muted">
                    Another workspace on a different server? Sign in there too (step 3 with its
                    address), then add a second entry named after it, such as pellmora-brackwater,
                    with its --server.
                  </p>
                </div>
              ),
            },
          ]}
        />
      </SettingsGroup>
      <InstructionPart workspace={ws.state.workspace?.name ?? null} server={server} />
      {making && (
        <NewTokenDialog
          client={store.client}
          server={server}
          system={system}
          preset={tokenPreset(app, host)}
          onMade={() => void store.load()}
          onClose={() => setMaking(false)}
        />
      )}
    </>
  );
}
