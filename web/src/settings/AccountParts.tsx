// The account parts this area draws itself: "Signed in", "This device", and the frames of
// "AI tools and tokens" and "Your usage", whose contents other areas provide.
import { useState } from "react";
import { Avatar, Button, personAvatar } from "../ui";
import { hasFeature } from "../lib/api/features";
import { serverHost } from "../lib/api/server";
import { useWorkspace } from "../lib/live";
import { SignOutDialog } from "../auth/SignOutDialog";
import { roleLabel } from "../shell/role";
import { SectionHead, SettingsGroup, SettingsRow, SignOutNoteRow } from "./blocks";
import { deviceLabel, useAppSetup, useDevice } from "./device";
import { FlowFigure } from "./previews";
import { Slot, usePages } from "./slots";

const STATE_TEXT = { online: "Connected", connecting: "Connecting…", offline: "Offline, retrying" };

export function SignedInPart({ onAddServer }: { onAddServer?: () => void }) {
  const ws = useWorkspace();
  const device = useDevice();
  const setup = useAppSetup();
  const pages = usePages();
  const [signingOut, setSigningOut] = useState(false);
  const host = serverHost(ws.account.server);
  const name = ws.user?.name ?? ws.me?.displayName ?? "";
  const role = roleLabel(ws.me?.role);
  const live = ws.connection === "online";
  const state = STATE_TEXT[ws.connection];
  return (
    <div className="pm-settings-page">
      <SectionHead
        title="Signed in"
        sub="Who you're signed in as, on which server, and this app."
      />
      <div className="pm-settings-who">
        <Avatar {...personAvatar(ws.me, name)} size={64} />
        <div className="pm-settings-who__text">
          <div className="pm-settings-who__name">{name}</div>
          <div className="pm-settings-who__email">{ws.user?.email ?? ws.me?.email}</div>
          <div className="pm-settings-who__workspace">
            {ws.state.workspace?.name ?? ""} · {role}
          </div>
        </div>
        {onAddServer && (
          <Button variant="secondary" icon="plus" onClick={onAddServer}>
            Use another server
          </Button>
        )}
      </div>
      <FlowFigure
        title="This device and its server"
        state={live ? "on" : ws.connection === "connecting" ? "warn" : "off"}
        nodes={[
          { icon: "laptop", label: "This device", detail: deviceLabel(device, setup) },
          { icon: "server", label: host, detail: state },
        ]}
        caption={
          live
            ? `Signed in to ${host}. Messages and files sync live.`
            : `Not connected to ${host} right now: ${state}.`
        }
      />
      {device.desktop &&
        (pages.get("account:you/updates") ? (
          <Slot name="account:you/updates" />
        ) : (
          <SettingsGroup title="About this app">
            <SettingsRow
              icon="info"
              title="Version"
              detail={setup?.version ? `Pellmora ${setup.version}` : "Checking…"}
            />
          </SettingsGroup>
        ))}
      <div className="pm-settings-signout">
        <Button variant="secondary" icon="log-out" onClick={() => setSigningOut(true)}>
          Sign out
        </Button>
        <SignOutNoteRow>
          Signs this device out of {host}. Your other devices stay signed in.
        </SignOutNoteRow>
      </div>
      {signingOut && <SignOutDialog onClose={() => setSigningOut(false)} />}
    </div>
  );
}

const DESKTOP_ONLY =
  "The app's icon, the menu bar, keeping this computer awake and transcribing on it are set in Pellmora for Mac, Windows and Linux.";
const DEVICE_SLOTS = ["account:device/settings"];
const DESKTOP_SLOTS = [
  "account:device/app-icon",
  "account:device/keep-awake",
  "account:device/transcription",
];

export function DevicePart() {
  const device = useDevice();
  const pages = usePages();
  const slots = device.desktop ? [...DEVICE_SLOTS, ...DESKTOP_SLOTS] : DEVICE_SLOTS;
  const provided = slots.filter((s) => pages.get(s));
  return (
    <div className="pm-settings-page">
      <SectionHead title="This device" sub="How Pellmora looks and behaves on this computer." />
      {!device.desktop && (
        <SettingsGroup title="Preferences">
          <SettingsRow icon="monitor" title="In the desktop app" detail={DESKTOP_ONLY} />
        </SettingsGroup>
      )}
      {provided.map((s) => (
        <Slot key={s} name={s} />
      ))}
      {device.desktop && provided.length === 0 && (
        <SettingsGroup title="Preferences">
          <SettingsRow
            icon="laptop"
            title="Nothing to set here yet"
            detail="This version of the app has no settings for this computer yet."
          />
        </SettingsGroup>
      )}
    </div>
  );
}

export function AiToolsPart() {
  const ws = useWorkspace();
  const pages = usePages();
  const tokens = hasFeature(ws.state.workspace ?? { capabilities: ws.capabilities }, "api-tokens");
  const nothing = !pages.get("account:ai/tools") && !(tokens && pages.get("account:ai/tokens"));
  return (
    <div className="pm-settings-page">
      <SectionHead
        title="AI tools and tokens"
        sub="Connect Claude, Codex and other tools to Pellmora, and manage the API tokens you've made."
      />
      <div data-settings-part="ai-tools">
        <Slot name="account:ai/tools" />
      </div>
      {tokens && <Slot name="account:ai/tokens" />}
      {nothing && (
        <SettingsGroup>
          <SettingsRow
            icon="key-round"
            title="Not in this version of the app yet"
            detail="Setting up AI tools and API tokens will appear here."
          />
        </SettingsGroup>
      )}
    </div>
  );
}

export function UsagePart() {
  const ws = useWorkspace();
  const pages = usePages();
  const workspace = ws.state.workspace?.name ?? "this workspace";
  return (
    <div className="pm-settings-page">
      <SectionHead
        title="Your usage"
        sub={`What agents used on your requests in ${workspace}: time, tokens and cost, and any budget that covers you.`}
      />
      {pages.get("account:usage/report") ? (
        <Slot name="account:usage/report" />
      ) : (
        <SettingsGroup>
          <SettingsRow
            icon="chart-column"
            title="Not in this version of the app yet"
            detail="Your usage report will appear here."
          />
        </SettingsGroup>
      )}
    </div>
  );
}
