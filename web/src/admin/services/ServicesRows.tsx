// The overview's "Services" rows: each service's summary and badge, opening its section.
import { useWorkspace } from "../../lib/live";
import { hasFeature } from "../../lib/api/features";
import { Badge } from "../../ui";
import { SettingsGroup, SettingsRow } from "../../settings";
import type { SettingsTarget } from "../../settings";
import type { IconName } from "../../ui";
import { useIsOwner, useWorkspaceSettings } from "./common";
import {
  huddlesSummary,
  mailSummary,
  memorySummary,
  storageSummary,
  transcriptionSummary,
  voiceSummary,
} from "./logic";

export interface ServicesRowsProps {
  onNavigate(target: SettingsTarget): void;
}

interface Row {
  id: string;
  icon: IconName;
  title: string;
  detail: string;
  badge?: string;
}

const onOff = (on: boolean) => (on ? "On" : "Off");

export function ServicesRows({ onNavigate }: ServicesRowsProps) {
  const ws = useWorkspace();
  const owner = useIsOwner();
  const caps = ws.capabilities;
  const workspace = ws.state.workspace;
  // Only owners read the settings; others see what the capabilities tell.
  const settings = useWorkspaceSettings(owner).value;
  const known = <T,>(value: T | null | undefined) => (settings ? (value ?? null) : undefined);
  const memory = memorySummary(settings?.memory);
  const rows: Row[] = [
    {
      id: "storage",
      icon: "hard-drive",
      title: "File storage",
      detail: storageSummary(known(settings?.storage), caps.files === true, owner),
      badge: onOff(caps.files === true),
    },
    {
      id: "email",
      icon: "mail",
      title: "Email",
      detail: mailSummary(known(settings?.mail), caps.mail === true, owner),
      badge: onOff(caps.mail === true),
    },
    {
      id: "transcription",
      icon: "captions",
      title: "Transcription",
      detail: transcriptionSummary(settings?.transcription, caps.transcription),
    },
  ];
  if (hasFeature(workspace, "agent-memory")) {
    rows.push({
      id: "memory",
      icon: "brain",
      title: "Memory",
      detail: settings ? memory.text : "",
      badge: settings ? memory.badge : undefined,
    });
  }
  if (hasFeature(workspace, "voice")) {
    rows.push({
      id: "voice",
      icon: "phone",
      title: "Voice calls",
      detail: voiceSummary(caps.voice === true, owner),
      badge: onOff(caps.voice === true),
    });
  }
  if (hasFeature(workspace, "huddles")) {
    rows.push({
      id: "huddles",
      icon: "headphones",
      title: "Huddles",
      detail: huddlesSummary(caps.huddles === true, owner),
      badge: onOff(caps.huddles === true),
    });
  }
  return (
    <SettingsGroup title="Services">
      {rows.map((row) => (
        <SettingsRow
          key={row.id}
          icon={row.icon}
          title={row.title}
          detail={row.detail || undefined}
          trailing={row.badge ? <Badge>{row.badge}</Badge> : undefined}
          onClick={() => onNavigate({ tab: "workspace", workspaceSection: row.id })}
        />
      ))}
    </SettingsGroup>
  );
}
