// The tray panel: a glance at the workspace and this computer, in the tray's own window.
import { useRef } from "react";
import { Button, Icon, IconButton } from "../ui";
import { defaultLocale } from "../lib/dates";
import { deviceWord } from "../lib/keepAwakeText";
import { AgentsCard, AskAgentList } from "./AgentsCard";
import { ComputerCard, KeepAwakeCard, UpdateCard } from "./ComputerCards";
import { Header, SignedOutHeader } from "./Header";
import { nativeHost, type NavTarget, type TrayHost } from "./host";
import type { Snapshot } from "./model";
import { RequestsCard } from "./RequestsCard";
import { LastRunCard, MentionsCard, RunsCard, TodosCard } from "./SummaryCards";
import { GATEWAY_BUSY, usePanel, type Panel } from "./usePanel";
import { useSizeReport } from "./useSizeReport";

export interface TrayPanelProps {
  /** The desktop app's side; tests pass a fake. */
  host?: TrayHost;
  /** The word for this computer ("computer", "Mac", "PC"). */
  device?: string;
  locale?: string;
}

export function TrayPanel({
  host = nativeHost,
  device = deviceWord(),
  locale = defaultLocale(),
}: TrayPanelProps) {
  const panel = usePanel(host);
  const ref = useRef<HTMLDivElement>(null);
  useSizeReport(host, ref);
  const snapshot = panel.state?.snapshot ?? null;
  return (
    <div ref={ref} className={`tp tp--${panel.phase}`} role="dialog" aria-label="Pellmora">
      {snapshot?.signedIn ? (
        <SignedIn panel={panel} snapshot={snapshot} device={device} locale={locale} />
      ) : (
        <>
          <SignedOutHeader opening={snapshot === null} />
          <footer className="tp-foot">
            <OpenButton open={panel.open} />
          </footer>
        </>
      )}
    </div>
  );
}

function OpenButton({ open }: { open(target: NavTarget | null): void }) {
  return (
    <Button
      variant="secondary"
      size="sm"
      icon="external-link"
      className="tp-grow"
      onClick={() => open(null)}
    >
      Open Pellmora
    </Button>
  );
}

interface SignedInProps {
  panel: Panel;
  snapshot: Snapshot;
  device: string;
  locale: string;
}

function SignedIn({ panel, snapshot, device, locale }: SignedInProps) {
  const { state, open } = panel;
  const keepAwake = state?.keepAwake;
  const runs = snapshot.runsToday;
  return (
    <>
      <Header
        snapshot={snapshot}
        listOpen={panel.workspacesOpen}
        setListOpen={panel.setWorkspacesOpen}
        open={open}
      />
      <div className="tp-body">
        <ComputerCard
          local={state?.local ?? null}
          device={device}
          busy={panel.busy === GATEWAY_BUSY}
          setPaused={panel.setPaused}
          open={open}
        />
        {keepAwake && (keepAwake.active || keepAwake.heldBackByBattery) && (
          <KeepAwakeCard
            keepAwake={keepAwake}
            now={panel.now}
            device={device}
            locale={locale}
            turningOff={panel.turningOff}
            turnOff={panel.turnOffOnce}
            open={open}
          />
        )}
        {snapshot.gatewayUpdates.map((update) => (
          <UpdateCard key={update.id} update={update} open={open} />
        ))}
        <RequestsCard snapshot={snapshot} busy={panel.busy} answer={panel.answer} open={open} />
        <AgentsCard agents={snapshot.agents} now={panel.now} open={open} />
        <MentionsCard snapshot={snapshot} open={open} />
        {runs && <RunsCard runs={runs} />}
        {snapshot.todos && <TodosCard todos={snapshot.todos} open={open} />}
        {runs?.last && <LastRunCard last={runs.last} locale={locale} open={open} />}
        {panel.error && (
          <p className="tp-error tp-wide" role="alert">
            <Icon name="circle-alert" size={14} />
            {panel.error}
          </p>
        )}
      </div>
      {panel.askOpen ? (
        <AskAgentList agents={snapshot.agents} open={open} close={() => panel.setAskOpen(false)} />
      ) : (
        <footer className="tp-foot">
          <OpenButton open={open} />
          <Button
            variant="secondary"
            size="sm"
            icon="sparkle"
            disabled={snapshot.agents.length === 0}
            onClick={() => panel.setAskOpen(true)}
          >
            Ask an agent…
          </Button>
          <IconButton
            icon="settings"
            label="Settings"
            size="sm"
            onClick={() => open({ kind: "settings", tab: "agents" })}
          />
        </footer>
      )}
    </>
  );
}
