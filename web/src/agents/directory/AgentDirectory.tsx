// The agent directory: agents in the workspace the viewer can use, or copy from a published
// version into an agent of their own.
import { useEffect, useState } from "react";
import { useWorkspace } from "../../lib/live";
import type { SettingsTarget } from "../../settings";
import { Button } from "../../ui";
import { useConfigsClient, type DirectoryEntry } from "../clients/configs";
import { cardFacts, exampleLines } from "./cards";
import { MakeYourOwn } from "./MakeYourOwn";
import "../admin/admin.css";
import "./directory.css";

export interface AgentDirectoryProps {
  onNavigate(target: SettingsTarget): void;
}

export function AgentDirectory({ onNavigate }: AgentDirectoryProps) {
  const ws = useWorkspace();
  const configs = useConfigsClient();
  const [entries, setEntries] = useState<DirectoryEntry[] | null>(null);
  const [copying, setCopying] = useState<DirectoryEntry | null>(null);
  const workspace = ws.state.workspace?.name ?? "this workspace";

  useEffect(() => {
    let live = true;
    configs.directory().then(
      (list) => live && setEntries(list),
      () => live && setEntries([]),
    );
    return () => {
      live = false;
    };
  }, [configs]);

  return (
    <section className="pm-directory" aria-labelledby="pm-directory-title">
      <div>
        <Button
          variant="ghost"
          size="sm"
          icon="arrow-left"
          onClick={() => onNavigate({ tab: "agents" })}
        >
          Agents
        </Button>
      </div>
      <header className="pm-admin-head">
        <h2 className="pm-admin-title" id="pm-directory-title">
          Agent directory
        </h2>
        <p className="pm-admin-lead">
          Agents in {workspace} you can use or copy. Using one runs it on its owner's computer, with
          their login. Copying makes an agent of your own from a published version: on your
          computer, with your login.
        </p>
      </header>
      {entries === null ? (
        <p className="pm-directory__quiet">Loading…</p>
      ) : entries.length === 0 ? (
        <p className="pm-admin-note">No agents shared with you yet.</p>
      ) : (
        <ul className="pm-directory__cards">
          {entries.map((entry) => (
            <DirectoryCard
              key={entry.agentId}
              entry={entry}
              onOpen={() => onNavigate({ tab: "agents", agentId: entry.agentId })}
              onCopy={() => setCopying(entry)}
            />
          ))}
        </ul>
      )}
      {copying?.latestVersion && (
        <MakeYourOwn
          entry={copying}
          version={copying.latestVersion}
          onClose={() => setCopying(null)}
          onCopied={(agentId) => {
            setCopying(null);
            onNavigate({ tab: "agents", agentId, agentTab: "versions" });
          }}
        />
      )}
    </section>
  );
}

function DirectoryCard({
  entry,
  onOpen,
  onCopy,
}: {
  entry: DirectoryEntry;
  onOpen(): void;
  onCopy(): void;
}) {
  const examples = exampleLines(entry);
  const titleId = `pm-directory-${entry.agentId}`;
  return (
    <li className="pm-directory__card" aria-labelledby={titleId}>
      <div className="pm-directory__head">
        <h3 className="pm-directory__name" id={titleId}>
          {entry.name}
        </h3>
        {entry.handle && <span className="pm-directory__handle">@{entry.handle}</span>}
        {entry.latestVersion && (
          <span className="pm-directory__version">v{entry.latestVersion.version}</span>
        )}
        <span className="pm-directory__actions">
          {entry.canUse && (
            <Button variant="secondary" size="sm" onClick={onOpen}>
              Open
            </Button>
          )}
          {entry.canCopy && entry.latestVersion && (
            <Button variant="secondary" size="sm" icon="copy" onClick={onCopy}>
              Make my own
            </Button>
          )}
        </span>
      </div>
      {entry.purpose.trim() && <p className="pm-directory__purpose">{entry.purpose}</p>}
      {examples.length > 0 && (
        <ul className="pm-directory__examples">
          {examples.map((line, i) => (
            <li key={i}>{line}</li>
          ))}
        </ul>
      )}
      <p className="pm-directory__facts" data-online={entry.online}>
        {cardFacts(entry).join(" · ")}
      </p>
    </li>
  );
}
