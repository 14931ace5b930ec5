// Settings › Workspace › Huddles: whether huddles are on, the media server, link guests and what
// stays private.
import { useCallback, useEffect, useMemo, useState } from "react";
import { errorText } from "../../lib/api";
import { hasFeature } from "../../lib/api/features";
import { useWorkspace } from "../../lib/live";
import { Button, Toggle, useToast } from "../../ui";
import { FlowFigure, SectionHead, SettingsGroup } from "../../settings";
import { createHuddlesApi } from "../client";
import type { HuddleSettings as Settings, HuddleSettingsChange } from "../types";
import { diagramCaption, diagramState, privacyNote, serverLabel } from "./logic";
import "./settings.css";

const SUB =
  "Live voice between people, in rooms and direct messages. Start one from the headphones in a conversation's header.";

export function HuddleSettings() {
  const ws = useWorkspace();
  const owner = ws.me?.role === "owner";
  const on = ws.capabilities.huddles === true;
  const recordsNotes =
    ws.capabilities.voice === true &&
    (hasFeature(ws.state.workspace, "huddle-notes") ||
      hasFeature(ws.state.workspace, "huddle-agents"));
  const api = useMemo(() => createHuddlesApi(ws.api), [ws.api]);
  const [settings, setSettings] = useState<Settings | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [checking, setChecking] = useState(false);

  const load = useCallback(() => {
    setChecking(true);
    api.settings().then(
      (s) => {
        setSettings(s);
        setError(null);
        setChecking(false);
      },
      (e: unknown) => {
        setError(errorText(e));
        setChecking(false);
      },
    );
  }, [api]);
  useEffect(() => {
    if (owner) load();
  }, [owner, load]);

  const [first, second] = privacyNote(recordsNotes);
  return (
    <div className="hd-settings">
      <SectionHead title="Huddles" badge={on ? "On" : "Off"} sub={SUB} />
      <FlowFigure
        title="How a huddle connects"
        state={diagramState(on, settings)}
        caption={diagramCaption(on, settings, recordsNotes)}
        nodes={[
          { icon: "users", label: "People in the room", detail: "From the app or a browser" },
          { icon: "server", label: "Media server", detail: serverLabel(settings?.url) },
          { icon: "headphones", label: "The huddle", detail: "Voice, video, screens" },
        ]}
      />
      <div className="hd-settings__privacy">
        <p>{first}</p>
        <p>{second}</p>
      </div>
      {owner ? (
        <OwnerPart
          settings={settings}
          error={error}
          checking={checking}
          on={on}
          onCheck={load}
          onSaved={setSettings}
          save={api.saveSettings}
        />
      ) : (
        <SettingsGroup>
          <div className="hd-settings__state" data-on={on || undefined}>
            <strong>{on ? "Huddles are on" : "Huddles are off"}</strong>
            <p>
              {on
                ? "People can talk live in rooms and direct messages."
                : "Off. An owner can turn huddles on."}
            </p>
            <p className="hd-settings__muted">Only workspace owners can change this.</p>
          </div>
        </SettingsGroup>
      )}
    </div>
  );
}

interface OwnerPartProps {
  settings: Settings | null;
  error: string | null;
  checking: boolean;
  on: boolean;
  onCheck(): void;
  onSaved(settings: Settings): void;
  save(change: HuddleSettingsChange): Promise<Settings>;
}

function OwnerPart({ settings, error, checking, on, onCheck, onSaved, save }: OwnerPartProps) {
  const ws = useWorkspace();
  const toast = useToast();
  const [saving, setSaving] = useState(false);

  if (!settings) {
    return (
      <SettingsGroup title="Media server">
        {error ? (
          <p className="hd-settings__error" role="alert">
            {error}
          </p>
        ) : (
          <p className="hd-settings__muted">Loading…</p>
        )}
      </SettingsGroup>
    );
  }

  const apply = async (change: HuddleSettingsChange, done: string) => {
    setSaving(true);
    try {
      onSaved(await save(change));
      toast(done);
      // Capabilities come with the workspace.
      await ws.reload();
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setSaving(false);
    }
  };

  const ready = settings.serverReady;
  return (
    <>
      <SettingsGroup title="Media server">
        {ready ? (
          <div className="hd-settings__server">
            <span className="hd-settings__muted">Address</span>
            <span className="hd-settings__address">{settings.url}</span>
            <p>
              {settings.reachable
                ? "The media server answered just now."
                : "The media server didn't answer."}
              {!settings.reachable && settings.problem && (
                <span className="hd-settings__problem"> {settings.problem}</span>
              )}
            </p>
          </div>
        ) : (
          <div className="hd-settings__server">
            <p>This server isn't set up for huddles yet.</p>
            <p className="hd-settings__muted">
              Its operator adds LiveKit: set LIVEKIT_URL, LIVEKIT_API_KEY and LIVEKIT_API_SECRET,
              and start the <code>huddles</code> profile (docs/self-hosting.md › Huddles).
            </p>
          </div>
        )}
      </SettingsGroup>
      {settings.linkGuests !== undefined && (
        <SettingsGroup title="Guests from outside">
          <Toggle
            label="Let people without an account join through a link"
            detail="A scheduled huddle set to “Anyone with the link” can then be joined from a browser. Guests give their full name, wait until someone in the huddle lets them in, and only hear and see the people in it. Their name, and who let them in, are kept with the huddle's record and the audit log."
            checked={settings.linkGuests}
            disabled={saving || !settings.enabled}
            onChange={(linkGuests) =>
              void apply(
                { linkGuests },
                linkGuests
                  ? "People without an account can now ask to join through a huddle's link."
                  : "Links are for your workspace only. Anyone waiting was turned away, and guests in huddles were taken out.",
              )
            }
          />
        </SettingsGroup>
      )}
      <div className="hd-settings__actions">
        <Button
          variant={on ? "secondary" : "primary"}
          disabled={saving || (!on && !ready)}
          onClick={() =>
            void apply(
              { enabled: !on },
              on ? "Huddles are off. Huddles under way have ended." : "Huddles are on.",
            )
          }
        >
          {on ? "Turn huddles off" : "Turn huddles on"}
        </Button>
        {ready && (
          <Button variant="ghost" disabled={checking} onClick={onCheck}>
            {checking ? "Checking…" : "Check again"}
          </Button>
        )}
      </div>
    </>
  );
}
