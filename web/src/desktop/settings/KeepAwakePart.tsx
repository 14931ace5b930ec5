import { useEffect, useState } from "react";
import { Button, DateTimePicker, Icon, IconButton, Toggle, useToast } from "../../ui";
import { errorText } from "../../lib/native";
import { SettingsGroup } from "../../settings";
import { nativeHost, platformOf, platformWord, trayWord, type DesktopHost } from "../host";
import {
  daysSummary,
  keepAwakeStatus,
  PRESETS,
  saveSchedule,
  scheduleId,
  scheduleRange,
  type KeepAwakeSettings,
  type Schedule,
} from "./keepAwake";
import { ScheduleEditor } from "./ScheduleEditor";
import { useKeepAwake } from "./useKeepAwake";
import "./settings.css";
import { isolated } from "../../lib/bidi";

const HOURS = [1, 2, 4, 8];
const NEW_SCHEDULE: Schedule = {
  name: "",
  days: [0, 1, 2, 3, 4],
  start: "22:00",
  end: "07:00",
  enabled: true,
};

export interface KeepAwakePartProps {
  host?: DesktopHost;
}

/** "Keep this computer awake", with opening at login; desktop shell only. */
export function KeepAwakePart({ host = nativeHost }: KeepAwakePartProps) {
  const toast = useToast();
  const { state, busy, now, run } = useKeepAwake(host, (m) => toast(m, { tone: "danger" }));
  const [loginItem, setLoginItem] = useState<boolean | null>(null);
  const [editing, setEditing] = useState<Schedule | null>(null);
  const [until, setUntil] = useState<Date | null>(null);
  const [loginBusy, setLoginBusy] = useState(false);
  const platform = platformOf(host.userAgent);
  const word = platformWord(platform);
  const tray = trayWord(platform);

  useEffect(() => {
    if (!host.inShell) return;
    host.invoke("login_item_state").then(
      (on) => setLoginItem(typeof on === "boolean" ? on : null),
      () => {},
    );
  }, [host]);

  if (!host.inShell || !state) return null;
  const setLogin = async (on: boolean) => {
    setLoginBusy(true);
    try {
      const answer = await host.invoke("login_item_set", { on });
      if (typeof answer === "boolean") setLoginItem(answer);
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setLoginBusy(false);
    }
  };
  const settings = state.settings;
  const status = keepAwakeStatus(state, now, word);
  const once = (untilMs: number | null, off = false) =>
    void run("keep_awake_once", { until: untilMs, off });
  const set = (change: Partial<KeepAwakeSettings>) =>
    void run("keep_awake_set", { settings: { ...settings, ...change } });
  const schedules = settings.schedules ?? [];
  const name = (s: Schedule) => s.name || daysSummary(s.days);

  // The editor stays open when the shell refuses, so nothing typed is lost.
  const saveEdited = async (edited: Schedule) => {
    const next = { ...settings, schedules: saveSchedule(schedules, edited) };
    if (await run("keep_awake_set", { settings: next })) setEditing(null);
  };
  const editor = (schedule: Schedule) => (
    <ScheduleEditor
      key={schedule.id ?? "new"}
      schedule={schedule}
      disabled={busy}
      onCancel={() => setEditing(null)}
      onSave={(edited) => void saveEdited(edited)}
    />
  );

  return (
    <div className="pm-desk-part">
      <SettingsGroup title={`Keep this ${word} awake`}>
        <div className="pm-desk-item pm-desk-status" data-tone={status.tone} role="status">
          <Icon name="coffee" size={18} />
          <div className="pm-desk-item__text">
            <div className="pm-desk-item__title">{status.title}</div>
            <div className="pm-desk-item__detail">{state.error ?? status.detail}</div>
          </div>
          {settings.once != null && (
            <Button variant="secondary" size="sm" disabled={busy} onClick={() => once(null, true)}>
              Turn off
            </Button>
          )}
        </div>
        <div className="pm-desk-item pm-desk-item--stack">
          <div className="pm-desk-item__title">Keep awake now</div>
          <div className="pm-desk-item__detail">
            One time. It goes back to sleeping as usual after.
          </div>
          <div className="pm-desk-chips">
            {HOURS.map((h) => (
              <Button
                key={h}
                variant="secondary"
                size="sm"
                disabled={busy}
                onClick={() => once(Date.now() + h * 3_600_000)}
              >
                {h === 1 ? "1 hour" : `${h} hours`}
              </Button>
            ))}
            <Button
              variant="secondary"
              size="sm"
              disabled={busy}
              aria-expanded={until !== null}
              onClick={() => setUntil(new Date(Date.now() + 8 * 3_600_000))}
            >
              Until…
            </Button>
            <Button variant="secondary" size="sm" disabled={busy} onClick={() => once(null)}>
              Until I turn it off
            </Button>
          </div>
          {until && (
            <div className="pm-desk-until">
              <DateTimePicker
                label="Keep awake until"
                summary="Stays awake"
                value={until}
                min={new Date()}
                onChange={setUntil}
              />
              <div className="pm-desk-chips">
                <Button variant="ghost" size="sm" onClick={() => setUntil(null)}>
                  Cancel
                </Button>
                <Button
                  size="sm"
                  disabled={busy || until.getTime() <= Date.now()}
                  onClick={() => {
                    // The time may have passed since the button was drawn.
                    if (until.getTime() <= Date.now()) return setUntil(new Date(until));
                    once(until.getTime());
                    setUntil(null);
                  }}
                >
                  Keep awake
                </Button>
              </div>
            </div>
          )}
        </div>
      </SettingsGroup>

      <SettingsGroup
        title="Schedules"
        action={
          <Button
            variant="ghost"
            size="sm"
            icon="plus"
            disabled={busy}
            onClick={() => setEditing({ ...NEW_SCHEDULE })}
          >
            Add a schedule
          </Button>
        }
      >
        {schedules.length === 0 && !editing && (
          <div className="pm-desk-item pm-desk-item--stack">
            <div className="pm-desk-item__detail">
              Keep it awake at the same times every week, for agents that work while you&apos;re
              away.
            </div>
            <div className="pm-desk-chips">
              {PRESETS.map((p) => (
                <Button
                  key={p.name}
                  variant="secondary"
                  size="sm"
                  disabled={busy}
                  onClick={() => set({ schedules: [{ ...p, id: scheduleId() }] })}
                >
                  {isolated`${p.name} · ${scheduleRange(p)}`}
                </Button>
              ))}
            </div>
          </div>
        )}
        {schedules.map((s) =>
          editing && editing.id === s.id ? (
            editor(editing)
          ) : (
            <div className="pm-desk-item" key={s.id}>
              <Toggle
                className="pm-desk-item__grow"
                label={name(s)}
                detail={`${daysSummary(s.days)} · ${scheduleRange(s)}`}
                checked={s.enabled}
                disabled={busy}
                onChange={(on) =>
                  set({
                    schedules: schedules.map((x) => (x.id === s.id ? { ...x, enabled: on } : x)),
                  })
                }
              />
              <IconButton
                icon="pencil"
                size="sm"
                label={`Edit ${name(s)}`}
                disabled={busy}
                onClick={() => setEditing(s)}
              />
              <IconButton
                icon="trash-2"
                size="sm"
                label={`Remove ${name(s)}`}
                disabled={busy}
                onClick={() => set({ schedules: schedules.filter((x) => x.id !== s.id) })}
              />
            </div>
          ),
        )}
        {editing && !editing.id && editor(editing)}
      </SettingsGroup>

      <SettingsGroup title="Options">
        <div className="pm-desk-item">
          <Toggle
            className="pm-desk-item__grow"
            label={`Keep awake while an agent is working on this ${word}`}
            detail="Starts when a run starts here and lets go when the last one ends."
            checked={settings.whileAgents}
            disabled={busy}
            onChange={(on) => set({ whileAgents: on })}
          />
        </div>
        <div className="pm-desk-item">
          <Toggle
            className="pm-desk-item__grow"
            label="Only while plugged in"
            detail="On battery it sleeps as usual, so a laptop isn't run down."
            checked={settings.onlyOnPower}
            disabled={busy}
            onChange={(on) => set({ onlyOnPower: on })}
          />
        </div>
        <div className="pm-desk-item">
          <Toggle
            className="pm-desk-item__grow"
            label="Keep the display on too"
            detail={`Off: the screen may turn off while the ${word} stays awake.`}
            checked={settings.keepDisplay}
            disabled={busy}
            onChange={(on) => set({ keepDisplay: on })}
          />
        </div>
        {loginItem !== null && (
          <div className="pm-desk-item">
            <Toggle
              className="pm-desk-item__grow"
              label="Open Pellmora at login"
              detail={`So schedules carry on after a restart. It opens in the ${tray}, without its window.`}
              checked={loginItem}
              disabled={loginBusy}
              onChange={(on) => void setLogin(on)}
            />
          </div>
        )}
      </SettingsGroup>
      <p className="pm-desk-note">
        Keeping awake works while Pellmora is open; closing its window keeps it in the {tray}.
        {state.platform === "linux" && " On Linux it asks the system through systemd-inhibit."}
      </p>
    </div>
  );
}
