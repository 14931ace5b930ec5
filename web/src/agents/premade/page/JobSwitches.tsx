// A premade job's two switches: on or off, and (when offered) answering from the owner's
// always-on computer while its own is off. They share one saving flag.
import type { ReactNode } from "react";
import { AlwaysOnFallbackLine } from "../../../computers/AlwaysOn";
import { Toggle } from "../../../ui";
import { useAction } from "../../useAction";
import type { AlwaysOnOption } from "../reporters/client";

interface Switched {
  enabled: boolean;
  alwaysOn: AlwaysOnOption | null;
}

export interface JobSwitchesProps<T extends Switched> {
  agentId: string;
  record: T;
  update(agentId: string, fields: { enabled: boolean } | { useAlwaysOn: boolean }): Promise<T>;
  replace(record: T): void;
  /** After on or off was saved. */
  onEnabledChanged?(): void;
  className: string;
  label: string;
  /** Under the switch, while on and while off. */
  onDetail: ReactNode;
  offDetail: ReactNode;
  /** The toasts once turned on or off. */
  onToast: string;
  offToast: string;
  alwaysOnLabel: string;
  alwaysOnText: string;
}

export function JobSwitches<T extends Switched>({
  agentId,
  record,
  update,
  replace,
  onEnabledChanged,
  className,
  label,
  onDetail,
  offDetail,
  onToast,
  offToast,
  alwaysOnLabel,
  alwaysOnText,
}: JobSwitchesProps<T>) {
  const switches = useAction();
  const switching = switches.busy !== null;

  const setEnabled = async (enabled: boolean) => {
    const next = await switches.run(
      "enabled",
      () => update(agentId, { enabled }),
      enabled ? onToast : offToast,
    );
    if (!next) return;
    replace(next);
    onEnabledChanged?.();
  };
  const setAlwaysOn = async (useAlwaysOn: boolean) => {
    const next = await switches.run("always-on", () => update(agentId, { useAlwaysOn }));
    if (next) replace(next);
  };

  return (
    <div className={className}>
      <Toggle
        label={label}
        detail={record.enabled ? onDetail : offDetail}
        checked={record.enabled}
        disabled={switching}
        onChange={(on) => void setEnabled(on)}
      />
      {record.alwaysOn && (
        <Toggle
          label={alwaysOnLabel}
          detail={<AlwaysOnFallbackLine text={alwaysOnText} computer={record.alwaysOn.computer} />}
          checked={record.alwaysOn.enabled}
          disabled={switching}
          onChange={(on) => void setAlwaysOn(on)}
        />
      )}
    </div>
  );
}
