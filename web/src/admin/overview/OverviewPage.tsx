// Settings › Workspace › Overview: the server-update notice for owners, the workspace's header,
// its counts and its services.
import { useState } from "react";
import { VersionNotice } from "../../auth/VersionNotice";
import { serverHost } from "../../lib/api/server";
import { countOf } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import { SectionHead, SettingsGroup, SettingsRow } from "../../settings/blocks";
import type { SettingsPageProps } from "../../settings/registry";
import { WorkspaceTile } from "../../shell/WorkspaceTile";
import { Button } from "../../ui";
import { ServicesRows } from "../services/ServicesRows";
import { agentCount, peopleCount } from "../members/members";
import { ProfileDialog, descriptionOf } from "./ProfileDialog";
import "../admin.css";

export const NON_OWNERS_LINE = "Owners change the workspace profile, invite codes and services.";

export function OverviewPage({ onNavigate }: SettingsPageProps) {
  const ws = useWorkspace();
  const [editing, setEditing] = useState(false);
  const workspace = ws.state.workspace;
  if (!workspace) return null;
  const owner = ws.me?.role === "owner";
  const description = descriptionOf(workspace);
  const gateways = [...ws.state.gateways.values()];
  const online = gateways.filter((g) => g.online).length;
  const agents = ws.agents.filter((a) => ws.canUseAgent(a.id) || ws.canManageAgent(a.id));
  const section = (workspaceSection: string) => () =>
    onNavigate({ tab: "workspace", workspaceSection });

  return (
    <div className="pm-settings-page pm-wsadmin-overview">
      {owner && <VersionNotice workspace={workspace} isOwner />}
      <SectionHead title="Overview" />
      <SettingsGroup title="Workspace profile">
        <section className="pm-wsadmin-header" aria-label="About the workspace">
          <WorkspaceTile
            id={workspace.id}
            name={workspace.name}
            logoUrl={workspace.logoUrl}
            size={64}
            hashName
          />
          <div className="pm-wsadmin-header__text">
            <h3 className="pm-wsadmin-header__name">{workspace.name}</h3>
            {description ? (
              <p className="pm-wsadmin-header__description">{description}</p>
            ) : (
              owner && (
                <p className="pm-wsadmin-header__description" data-empty="">
                  Add a line about what this workspace is for.
                </p>
              )
            )}
            <p className="pm-wsadmin-header__server">On {serverHost(ws.account.server)}</p>
          </div>
          <div className="pm-wsadmin-header__actions">
            {owner && (
              <Button variant="secondary" icon="pencil" onClick={() => setEditing(true)}>
                Edit
              </Button>
            )}
            <Button variant="secondary" icon="user-plus" onClick={section("invitations")}>
              Invite people
            </Button>
          </div>
        </section>
      </SettingsGroup>
      <SettingsGroup>
        <SettingsRow
          icon="users"
          title={peopleCount(ws.people.length)}
          onClick={section("members")}
        />
        <SettingsRow
          icon="bot"
          title={agentCount(agents.length)}
          onClick={() => onNavigate({ tab: "agents" })}
        />
        <SettingsRow
          icon="laptop"
          title={`${countOf(gateways.length, "computer")}${gateways.length ? ` · ${online} online` : ""}`}
          onClick={() => onNavigate({ tab: "computers" })}
        />
      </SettingsGroup>
      <ServicesRows onNavigate={onNavigate} />
      {!owner && <p className="pm-wsadmin-note">{NON_OWNERS_LINE}</p>}
      {editing && <ProfileDialog workspace={workspace} onClose={() => setEditing(false)} />}
    </div>
  );
}
