// "Publishing without asking": agents allowed to publish this app without a card, and adding one.
import { useState } from "react";
import { useWorkspace } from "../../lib/live";
import { sentenceDate } from "../../lib/dates";
import { Button, Select } from "../../ui";
import type { AppsClient } from "../client";
import type { App, Standing } from "../types";
import type { Act } from "./act";

export interface GrantsSectionProps {
  app: App;
  api: AppsClient;
  act: Act;
}

export function GrantsSection({ app, api, act }: GrantsSectionProps) {
  const ws = useWorkspace();
  const [agentId, setAgentId] = useState("");
  const [standing, setStanding] = useState<Standing>("24h");
  const manage = app.canManage;
  const grants = app.grants ?? [];
  const granted = new Set(grants.map((g) => g.agentId));
  const choosable = ws.agents.filter((a) => !a.hidden && !granted.has(a.id));
  const handle = (id: string) => {
    const member = ws.member(id);
    return member?.handle ? `@${member.handle}` : ws.displayName(id) || "An agent";
  };
  return (
    <section className="pm-appsettings__section" aria-label="Publishing without asking">
      <h3>Publishing without asking</h3>
      {grants.length === 0 ? (
        <div className="pm-appsettings__item">
          <strong>Agents ask every time</strong>
          <p>An agent's new version waits on a card until someone here publishes it.</p>
        </div>
      ) : (
        <ul className="pm-appsettings__list">
          {grants.map((g) => (
            <li key={g.id} className="pm-appsettings__item">
              <div>
                <strong>{handle(g.agentId)}</strong>
                <p>
                  {g.expiresAt
                    ? `Until ${sentenceDate(g.expiresAt, new Date(), { time: true })}`
                    : "Until someone stops it"}
                  {g.grantedBy ? ` · by ${ws.displayName(g.grantedBy) || "someone"}` : ""}
                </p>
              </div>
              {manage && (
                <Button
                  size="sm"
                  variant="secondary"
                  onClick={() =>
                    void act(() => api.revoke(app.id, g.id), "It asks again from now on")
                  }
                >
                  Stop
                </Button>
              )}
            </li>
          ))}
        </ul>
      )}
      {manage && choosable.length > 0 && (
        <div className="pm-appsettings__row">
          <Select
            aria-label="Agent"
            placeholder="Choose an agent"
            value={agentId}
            options={choosable.map((a) => ({
              value: a.id,
              label: a.handle ? `@${a.handle}` : a.displayName,
            }))}
            onChange={(e) => setAgentId(e.target.value)}
          />
          <Select
            aria-label="For how long"
            value={standing}
            options={[
              { value: "24h", label: "For 24 hours" },
              { value: "always", label: "Until I stop it" },
            ]}
            onChange={(e) => setStanding(e.target.value === "always" ? "always" : "24h")}
          />
          <Button
            size="sm"
            disabled={!agentId}
            onClick={() =>
              void act(
                () => api.grant(app.id, agentId, standing),
                "It publishes this app without asking now",
              ).then((ok) => ok && setAgentId(""))
            }
          >
            Let it publish
          </Button>
        </div>
      )}
    </section>
  );
}
