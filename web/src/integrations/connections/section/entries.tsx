// One expandable entry of the section: its head (icon, title, about, status) and its body,
// drawn the first time it opens and kept, inert while closed.
import { useId, type ReactNode } from "react";
import { Badge, Icon, type BrandName, type IconName } from "../../../ui";
import type { FeedServiceInfo } from "../../feeds/services";
import {
  GITHUB_APP_TEMPLATE,
  GITHUB_TEMPLATE,
  connectionIcon,
  connectionStatus,
  connectionTarget,
  madeFrom,
  statusTone,
  templateIcon,
  type Entry,
} from "../rules";
import { ConnectionCard } from "./ConnectionCard";
import { useSection } from "./context";
import { GithubEntryBody } from "./GithubTools";
import { NewConnection, TemplateBlock } from "./TemplateBlock";
import type { ConnectionsData } from "./useConnectionsData";

export const GITHUB_ABOUT =
  "Rooms follow repositories, issues become tasks for agents, and agents get GitHub tools, through the workspace's own GitHub App.";

const NEW_ENTRIES = {
  mcp: {
    title: "Another MCP server",
    about: "A command or a URL you fill in yourself.",
    icon: "server",
  },
  api: {
    title: "A web API",
    about: "A base URL and its keys. Agents call it with call_api; the keys stay on the server.",
    icon: "globe",
  },
} as const;

interface Head {
  icon: IconName | BrandName;
  title: string;
  about: string;
  status?: string;
}

function feedStatus(data: ConnectionsData, service: FeedServiceInfo, fallback: string): string {
  const source = data.feeds?.sources?.find((s) => s.service === service.name);
  return source?.ready && data.feeds ? data.feeds.integration.status(source) : fallback;
}

function useHead(entry: Entry, data: ConnectionsData): Head {
  const { overview } = useSection();
  const { connections } = overview;
  switch (entry.kind) {
    case "github": {
      const own = connections.filter(
        (c) => c.template === GITHUB_TEMPLATE || c.template === GITHUB_APP_TEMPLATE,
      );
      return {
        icon: "github",
        title: entry.template.label,
        about: GITHUB_ABOUT,
        status: data.github?.state?.verified ? "Connected" : connectionStatus(own),
      };
    }
    case "feed": {
      const made = entry.template ? madeFrom(connections, entry.template.id) : [];
      return {
        icon: entry.service.glyph,
        title: entry.service.label,
        about: entry.service.about,
        status: feedStatus(data, entry.service, connectionStatus(made)),
      };
    }
    case "template":
      return {
        icon: templateIcon(entry.template),
        title: entry.template.label,
        about: entry.template.description,
        status: connectionStatus(madeFrom(connections, entry.template.id)),
      };
    case "own":
      return {
        icon: connectionIcon(entry.connection),
        title: entry.connection.name,
        about: entry.connection.description || connectionTarget(entry.connection),
        status: connectionStatus([entry.connection]),
      };
    case "new":
      return { ...NEW_ENTRIES[entry.newKind] };
  }
}

function EntryBody({ entry, data }: { entry: Entry; data: ConnectionsData }): ReactNode {
  switch (entry.kind) {
    case "github":
      return <GithubEntryBody template={entry.template} data={data} />;
    case "feed":
      return <FeedEntryBody entry={entry} data={data} />;
    case "template":
      return (
        <TemplateBlock
          entryKey={entry.key}
          template={entry.template}
          label={entry.template.label}
        />
      );
    case "own":
      return <ConnectionCard connection={entry.connection} />;
    case "new":
      return <NewConnection entryKey={entry.key} kind={entry.newKind} template={null} />;
  }
}

function FeedEntryBody({
  entry,
  data,
}: {
  entry: Extract<Entry, { kind: "feed" }>;
  data: ConnectionsData;
}) {
  const { overview } = useSection();
  const { service, template } = entry;
  const tools = template && (
    <section className="pm-conn__block" aria-label={`Agents' ${service.label} tools`}>
      <h4 className="pm-conn__block-title">Agents' {service.label} tools</h4>
      <TemplateBlock entryKey={entry.key} template={template} label={service.label} />
    </section>
  );
  const feeds = data.feeds;
  if (!feeds?.sources) return tools || null;
  const Panel = feeds.integration.Panel;
  const source =
    feeds.sources.find((s) => s.service === service.name) ?? feeds.integration.empty(service.name);
  return (
    <Panel
      service={service}
      source={source}
      canManage={overview.canManage}
      replace={feeds.replace}
      tools={tools}
    />
  );
}

export interface EntryViewProps {
  entry: Entry;
  data: ConnectionsData;
  open: boolean;
  /** It has been opened before: its body stays drawn. */
  made: boolean;
  onToggle(): void;
}

export function EntryView({ entry, data, open, made, onToggle }: EntryViewProps) {
  const id = useId();
  const head = useHead(entry, data);
  return (
    <div className="pm-conn-entry" data-open={open || undefined} data-entry={entry.key}>
      <button
        type="button"
        className="pm-conn-entry__head"
        aria-expanded={open}
        aria-controls={`${id}-body`}
        onClick={onToggle}
      >
        <span className="pm-conn-entry__icon">
          <Icon name={head.icon} size={20} />
        </span>
        <span className="pm-conn-entry__text">
          <span className="pm-conn-entry__title">{head.title}</span>
          {head.about && <span className="pm-conn-entry__about">{head.about}</span>}
        </span>
        {head.status && <Badge tone={statusTone(head.status)}>{head.status}</Badge>}
        <Icon name="chevron-down" size={16} className="pm-conn-entry__chevron" />
      </button>
      <div
        id={`${id}-body`}
        className="pm-conn-entry__body"
        role="region"
        aria-label={head.title}
        hidden={!open}
        inert={!open}
      >
        {(open || made) && <EntryBody entry={entry} data={data} />}
      </div>
    </div>
  );
}
