// The first few agents with what each is doing, and the "Ask an agent" list.
import { Avatar, Button, Icon, Spinner } from "../ui";
import type { NavTarget } from "./host";
import type { TrayAgent } from "./model";
import { CardHeading } from "./parts";
import { MAX_ASK_AGENTS, MAX_SHOWN_AGENTS, agentTally, agentTrail } from "./texts";

export interface AgentsCardProps {
  agents: TrayAgent[];
  now: number;
  open(target: NavTarget): void;
}

export function AgentsCard({ agents, now, open }: AgentsCardProps) {
  return (
    <section className="tp-card">
      <CardHeading icon="sparkle" title={agentTally(agents)}>
        Agents {agents.length > 0 && <span className="tp-count">{agents.length}</span>}
      </CardHeading>
      {agents.length === 0 ? (
        <p className="tp-line tp-line--muted">None yet</p>
      ) : (
        <ul className="tp-list">
          {agents.slice(0, MAX_SHOWN_AGENTS).map((agent) => (
            <li key={agent.id}>
              <button
                type="button"
                title={`Open your private chat with ${agent.name}`}
                onClick={() => open({ kind: "agent", agentId: agent.id })}
              >
                <span className={`tp-state tp-state--${agent.status}`}>
                  {agent.status === "working" && <Spinner size={9} />}
                </span>
                <span className="tp-ellipsis">{agent.name}</span>
                {agent.toApprove > 0 && (
                  <span
                    className="tp-count tp-count--warn"
                    title={`${agent.toApprove} waiting for your approval`}
                  >
                    <Icon name="hand" size={10} />
                    {agent.toApprove}
                  </span>
                )}
                <span className="tp-trail">{agentTrail(agent, now)}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

export interface AskAgentListProps {
  agents: TrayAgent[];
  open(target: NavTarget): void;
  close(): void;
}

export function AskAgentList({ agents, open, close }: AskAgentListProps) {
  return (
    <div className="tp-ask-agent">
      <h2 className="tp-h">Ask an agent</h2>
      <ul className="tp-list">
        {agents.slice(0, MAX_ASK_AGENTS).map((agent) => (
          <li key={agent.id}>
            <button type="button" onClick={() => open({ kind: "agent", agentId: agent.id })}>
              <Avatar
                kind="agent"
                name={agent.name}
                handle={agent.handle}
                memberId={agent.id}
                size={20}
                working={agent.status === "working"}
                offline={agent.status === "offline"}
              />
              <span className="tp-ellipsis">{agent.name}</span>
              <span className="tp-trail">@{agent.handle}</span>
            </button>
          </li>
        ))}
      </ul>
      <Button variant="ghost" size="sm" onClick={close}>
        Cancel
      </Button>
    </div>
  );
}
