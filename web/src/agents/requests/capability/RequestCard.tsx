// The frame of an agent's request in a conversation: an icon, the agent's name and what it asks.
import type { ReactNode } from "react";
import { Icon, type IconName } from "../../../ui";
import "./capability.css";

export interface RequestCardProps {
  icon: IconName;
  agent: string;
  /** What the agent asks, after its name. */
  head: string;
  kind?: string;
  className?: string;
  children?: ReactNode;
}

export function RequestCard({ icon, agent, head, kind, className, children }: RequestCardProps) {
  return (
    <article
      className={`pm-capreq${className ? ` ${className}` : ""}`}
      data-kind={kind}
      aria-label={`${agent} ${head}`}
    >
      <header className="pm-capreq__head">
        <Icon name={icon} size={16} />
        <p>
          <strong>{agent}</strong> {head}
        </p>
      </header>
      {children}
    </article>
  );
}

/** What stands in for a request that isn't loaded: the message body, as plain text. */
export function RequestFallback({ body }: { body: string }) {
  return <p className="pm-capreq__fallback">{body}</p>;
}
