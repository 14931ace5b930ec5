// Cards about this computer: its gateway, keep-awake, and gateways that need updating.
import { Button, Icon, Spinner } from "../ui";
import { describeKeepAwake } from "../lib/keepAwakeText";
import type { NavTarget } from "./host";
import type { GatewayUpdate, KeepAwakeView, LocalGateway } from "./model";
import { TrayLink } from "./parts";
import { computerView } from "./texts";

const COMPUTERS: NavTarget = { kind: "settings", tab: "computers" };

export interface ComputerCardProps {
  local: LocalGateway | null;
  device: string;
  busy: boolean;
  setPaused(paused: boolean): void;
  open(target: NavTarget): void;
}

export function ComputerCard({ local, device, busy, setPaused, open }: ComputerCardProps) {
  const view = computerView(local, device);
  return (
    <section className="tp-card tp-wide">
      <div className="tp-card__row">
        <span className="tp-ico">
          <Icon name="laptop" size={18} />
        </span>
        <div className="tp-card__text">
          <h2 className="tp-h">{view.heading}</h2>
          <p className={`tp-line tp-line--${view.tone}`}>{view.line}</p>
          {view.versions && <p className="tp-meta">{view.versions}</p>}
        </div>
      </div>
      <div className="tp-card__foot">
        {busy ? (
          <Spinner size={14} />
        ) : view.control === "pause" ? (
          <Button variant="ghost" size="sm" icon="pause" onClick={() => setPaused(true)}>
            Pause agents
          </Button>
        ) : view.control === "resume" ? (
          <Button variant="secondary" size="sm" icon="play" onClick={() => setPaused(false)}>
            Resume agents
          </Button>
        ) : (
          <span />
        )}
        <TrayLink onClick={() => open(COMPUTERS)}>{view.link}</TrayLink>
      </div>
    </section>
  );
}

export interface KeepAwakeCardProps {
  keepAwake: KeepAwakeView;
  now: number;
  device: string;
  locale: string;
  turningOff: boolean;
  turnOff(): void;
  open(target: NavTarget): void;
}

export function KeepAwakeCard({
  keepAwake,
  now,
  device,
  locale,
  turningOff,
  turnOff,
  open,
}: KeepAwakeCardProps) {
  const { title, detail, tone } = describeKeepAwake(keepAwake.raw, new Date(now), device, locale);
  return (
    <section className={`tp-card tp-wide tp-awake tp-awake--${tone}`}>
      <div className="tp-card__row">
        <span className="tp-ico">
          <Icon name="coffee" size={16} />
        </span>
        <div className="tp-card__text">
          <h2 className="tp-h">{title}</h2>
          <p className="tp-line tp-line--muted">{detail}</p>
        </div>
        {keepAwake.onceStored ? (
          <Button variant="ghost" size="sm" disabled={turningOff} onClick={turnOff}>
            Turn off
          </Button>
        ) : (
          <TrayLink onClick={() => open({ kind: "settings", tab: "account" })}>Settings</TrayLink>
        )}
      </div>
    </section>
  );
}

export function UpdateCard({
  update,
  open,
}: {
  update: GatewayUpdate;
  open(target: NavTarget): void;
}) {
  return (
    <section className="tp-card tp-wide tp-awake tp-awake--held">
      <div className="tp-card__row">
        <span className="tp-ico">
          <Icon name="download" size={16} />
        </span>
        <div className="tp-card__text">
          <h2 className="tp-h">Update the gateway on {update.name}</h2>
          <p className="tp-line tp-line--muted">
            {update.bundled
              ? "It comes with Pellmora: restart Pellmora to update it."
              : "It's behind the server."}
          </p>
        </div>
        <TrayLink onClick={() => open(COMPUTERS)}>How</TrayLink>
      </div>
    </section>
  );
}
