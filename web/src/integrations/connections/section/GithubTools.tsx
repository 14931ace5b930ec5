// Inside the GitHub entry: "Agents' GitHub tools" (the app's own tools for agents) and, in the
// GitHub App panel's advanced part, the personal-token connections.
import { useState } from "react";
import { errorText } from "../../../lib/api";
import { Button, useToast } from "../../../ui";
import { GITHUB_APP_TEMPLATE, madeFrom } from "../rules";
import type { Connection, ConnectionDefinition, Template } from "../types";
import { ConnectionCard } from "./ConnectionCard";
import { useSection } from "./context";
import { TemplateBlock } from "./TemplateBlock";
import type { ConnectionsData } from "./useConnectionsData";

/** GitHub's hosted MCP endpoint. */
export const GITHUB_MCP_URL = "https://api.githubcopilot.com/mcp/";

/** What "Give agents GitHub tools" adds: named "github", or "github-app" when that's taken. */
export function githubToolsDefinition(connections: readonly Connection[]): ConnectionDefinition {
  return {
    name: connections.some((c) => c.name === "github") ? "github-app" : "github",
    kind: "mcp",
    description:
      "GitHub, as the workspace's app: issues, pull requests, code and Actions on the repositories it's installed on.",
    template: GITHUB_APP_TEMPLATE,
    transport: "http",
    command: "",
    args: [],
    url: GITHUB_MCP_URL,
    env: [],
    headers: [],
    enabled: true,
  };
}

export function GithubTools({ verified }: { verified: boolean }) {
  const { client, overview, reload } = useSection();
  const toast = useToast();
  const [busy, setBusy] = useState(false);
  const app = overview.connections.find((c) => c.template === GITHUB_APP_TEMPLATE);

  const give = async () => {
    setBusy(true);
    try {
      await client.add(githubToolsDefinition(overview.connections));
      toast("Agents can use GitHub once you grant it to them.");
      await reload();
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };

  let body;
  if (app) body = <ConnectionCard connection={app} />;
  else if (!verified)
    body = (
      <p className="pm-conn__muted">
        Once GitHub is connected, agents can use it as a tool here, acting as the app.
      </p>
    );
  else if (!overview.canManage)
    body = <p className="pm-conn__muted">Not set up yet. A workspace owner does that here.</p>;
  else
    body = (
      <>
        <p className="pm-conn__muted">
          Agents get GitHub's tools, acting as the app on the repositories it's installed on, with a
          short-lived token for each run. No one's own token.
        </p>
        <Button size="sm" disabled={busy} onClick={() => void give()}>
          Give agents GitHub tools
        </Button>
      </>
    );
  return (
    <section className="pm-conn__block" aria-label="Agents' GitHub tools">
      <h4 className="pm-conn__block-title">Agents' GitHub tools</h4>
      {body}
    </section>
  );
}

/** "Use a personal access token instead": open when such connections exist. */
export function TokenFold({ template, entryKey }: { template: Template; entryKey: string }) {
  const { overview } = useSection();
  const made = madeFrom(overview.connections, template.id).length > 0;
  return (
    <details className="pm-conn-fold" open={made || undefined}>
      <summary>Use a personal access token instead</summary>
      <p className="pm-conn__muted">
        The tools act as whoever's token it is, on everything they can reach. Use it only when
        agents must act as a particular person, or reach repositories the app isn't installed on.
      </p>
      <TemplateBlock
        entryKey={entryKey}
        template={template}
        label={template.label}
        another="Add another token"
      />
    </details>
  );
}

export function GithubEntryBody({ template, data }: { template: Template; data: ConnectionsData }) {
  const { overview } = useSection();
  const key = `t:${template.id}`;
  const verified = !!data.github?.state?.verified;
  const tools = <GithubTools verified={verified} />;
  const advanced = <TokenFold template={template} entryKey={key} />;
  const github = data.github;
  if (github?.state) {
    const Panel = github.integration.Panel;
    return (
      <Panel
        state={github.state}
        canManage={overview.canManage}
        reload={() => void github.reload()}
        tools={tools}
        advanced={advanced}
      />
    );
  }
  return (
    <>
      {tools}
      {advanced}
    </>
  );
}
