// Settings › Workspace › Connections: the asks waiting, the integrations in the server's order,
// and the workspace's own connections, one entry open at a time.
import { useCallback, useEffect, useMemo, useState } from "react";
import { errorText } from "../../../lib/api";
import { useLive } from "../../../lib/live";
import { SectionHead, SettingsGroup, type SettingsPageProps } from "../../../settings";
import { FEED_SERVICES } from "../../../shell/bus";
import { useToast } from "../../../ui";
import { buildDefinition, type Draft } from "../definition";
import { connectionKey, sectionEntries, templateKey } from "../rules";
import type { ConnectionsOverview } from "../types";
import { Asks } from "./Asks";
import { SectionContext, editKey, type SaveRequest, type SectionValue } from "./context";
import { EntryView } from "./entries";
import { useConnectionsData, type ConnectionsData } from "./useConnectionsData";
import "./connections.css";
import { isolated } from "../../../lib/bidi";

const TITLE = "Connections";
const SUB =
  "MCP servers and web APIs the workspace sets up once. Grant each to the agents that need it: their runs get it only where it's granted, and nobody sees its keys again.";
const READER_NOTE =
  "Workspace owners connect these and grant them. To get one for an agent you manage, ask in its Tools section.";

/** A section named after GitHub or a feed opens with that integration's entry open. */
export function entryForSection(section: string | undefined): string | null {
  if (!section) return null;
  return (FEED_SERVICES as readonly string[]).includes(section) ? templateKey(section) : null;
}

export function ConnectionsSection({ target }: Pick<SettingsPageProps, "target">) {
  // Drafts hold typed secrets: another workspace starts with none.
  const workspaceId = useLive((s) => s.workspace?.id ?? "");
  return <SectionBody key={workspaceId} asked={entryForSection(target.workspaceSection)} />;
}

function SectionBody({ asked }: { asked: string | null }) {
  const data = useConnectionsData();
  const { overview } = data;
  if (overview.state !== "ready") {
    return (
      <div className="pm-conn-section">
        <SectionHead
          title={TITLE}
          sub={overview.state === "loading" ? "Loading…" : overview.error}
        />
      </div>
    );
  }
  return <ReadySection data={data} overview={overview.value} asked={asked} />;
}

function ReadySection({
  data,
  overview,
  asked,
}: {
  data: ConnectionsData;
  overview: ConnectionsOverview;
  asked: string | null;
}) {
  const toast = useToast();
  const [open, setOpen] = useState<string | null>(asked);
  const [made, setMade] = useState<ReadonlySet<string>>(() => new Set(asked ? [asked] : []));
  const [drafts, setDrafts] = useState<Readonly<Record<string, Draft>>>({});
  const [editing, setEditing] = useState<string | null>(null);

  const openEntry = useCallback((key: string) => {
    setOpen(key);
    setMade((now) => (now.has(key) ? now : new Set(now).add(key)));
  }, []);
  const toggle = (key: string) => (open === key ? setOpen(null) : openEntry(key));

  useEffect(() => {
    if (asked) openEntry(asked);
  }, [asked, openEntry]);

  const { client, reload } = data;
  const section = useMemo<SectionValue>(() => {
    const dropDraft = (key: string) =>
      setDrafts((now) => {
        if (!(key in now)) return now;
        const rest = { ...now };
        delete rest[key];
        return rest;
      });
    return {
      client,
      overview,
      reload,
      draft: (key) => drafts[key],
      setDraft: (key, draft) => setDrafts((now) => ({ ...now, [key]: draft })),
      dropDraft,
      editing,
      startEdit: (connection) => {
        // One edit at a time: the one left goes with what was typed in it.
        if (editing && editing !== connection.id) dropDraft(editKey(editing));
        setEditing(connection.id);
      },
      stopEdit: () => setEditing(null),
      templateOf: (id) => overview.templates.find((t) => t.id === id) ?? null,
      async save({ key, draft, template, existing }: SaveRequest) {
        const definition = buildDefinition(draft, template);
        try {
          const saved = existing
            ? await client.update(existing.id, definition)
            : await client.add(definition);
          dropDraft(key);
          if (existing) setEditing(null);
          else if (!template && saved?.id) openEntry(connectionKey(saved.id));
          const name = saved?.name || definition.name;
          toast(
            existing
              ? isolated`${name} is saved`
              : isolated`${name} is connected. Grant it to the agents that need it.`,
          );
          await reload();
          return true;
        } catch (e) {
          toast(errorText(e), { tone: "danger" });
          return false;
        }
      },
    };
  }, [client, overview, reload, drafts, editing, openEntry, toast]);

  const { integrations, own } = sectionEntries({ overview, feeds: data.feedsOn });
  const entry = (e: (typeof integrations)[number]) => (
    <EntryView
      key={e.key}
      entry={e}
      data={data}
      open={open === e.key}
      made={made.has(e.key)}
      onToggle={() => toggle(e.key)}
    />
  );

  return (
    <SectionContext.Provider value={section}>
      <div className="pm-conn-section">
        <SectionHead title={TITLE} sub={SUB} />
        {!overview.canManage && <p className="pm-conn__muted">{READER_NOTE}</p>}
        {overview.canManage && overview.requests.length > 0 && <Asks />}
        {integrations.length > 0 && (
          <SettingsGroup title="Integrations">
            <div className="pm-conn__entries">{integrations.map(entry)}</div>
          </SettingsGroup>
        )}
        <SettingsGroup title="Your own">
          {own.length > 0 ? (
            <div className="pm-conn__entries">{own.map(entry)}</div>
          ) : (
            <p className="pm-conn__muted">None yet.</p>
          )}
        </SettingsGroup>
      </div>
    </SectionContext.Provider>
  );
}
