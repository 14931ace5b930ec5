// A capability request in a conversation: the request as the server has it now, and the
// decisions its decider can send. Every text an agent wrote is shown as plain text.
import { useState, type ReactNode } from "react";
import { useWorkspace, firstName, type Member } from "../../../lib/live";
import { openSettings } from "../../../shell/bus";
import { Button, Icon, useCopyText, useToast, type ButtonProps } from "../../../ui";
import type { MessageRecord } from "../../../messages/types";
import {
  useToolsClient,
  type CapabilityDecision,
  type CapabilityRequest,
} from "../../clients/tools";
import { GrantForm } from "./GrantForm";
import { RequestCard, RequestFallback } from "./RequestCard";
import {
  COPIED,
  KINDS,
  NOT_COPIED,
  allowableRules,
  canRetry,
  decisionText,
  isOpen,
  offersAskMode,
  permissionAllowable,
  settingText,
  settingsTab,
  shellHint,
  waitingText,
  type AgentSettings,
} from "./texts";
import { useAction } from "../../useAction";
import { useRequestRecord } from "./useRecord";

const str = (v: unknown): string | undefined => (typeof v === "string" && v ? v : undefined);

/** The card of a "capability_request" message: the body as plain text until the request loads. */
export function CapabilityRequestCard({ message }: { message: MessageRecord }) {
  const client = useToolsClient();
  const [request, setRequest] = useRequestRecord(
    str(message.system?.requestId),
    str(message.system?.status),
    client.capabilityRequest,
  );

  if (!request) return <RequestFallback body={message.body} />;
  return <CapabilityRequestView request={request} onChange={setRequest} />;
}

export interface CapabilityRequestViewProps {
  request: CapabilityRequest;
  /** The request as the server answered a decision. */
  onChange: (request: CapabilityRequest) => void;
}

export function CapabilityRequestView({ request, onChange }: CapabilityRequestViewProps) {
  const ws = useWorkspace();
  const client = useToolsClient();
  const toast = useToast();
  const copyText = useCopyText();
  const { busy, run } = useAction();
  const [granting, setGranting] = useState(false);

  const agentMember = ws.member(request.agentId);
  const agent = agentMember && !agentMember.hidden ? agentMember.displayName : "An agent";
  const settings = agentMember?.agent as AgentSettings | undefined;
  const kind = KINDS[request.kind] ?? { head: "asks for something", icon: "circle-help" as const };
  const open = isOpen(request);
  const decider = open && request.canDecide === true;

  const decide = (name: string, body: CapabilityDecision, after?: () => void) =>
    run(name, async () => {
      onChange(await client.decide(request.id, body));
      after?.();
    });
  const tryingAgain = () => toast(`${agent} is trying again`);
  const copyCommand = async () => {
    let ok: boolean;
    try {
      ok = await copyText(request.installCommand ?? "");
    } catch {
      ok = false;
    }
    if (ok) toast(COPIED);
    else toast(NOT_COPIED, { tone: "danger" });
  };
  const agentSettings = () =>
    openSettings({ tab: "agents", agentId: request.agentId, agentTab: settingsTab(request) });

  const button = (
    name: string,
    label: string,
    onClick: () => void,
    variant: ButtonProps["variant"] = "secondary",
  ) => (
    <Button key={name} size="sm" variant={variant} disabled={busy === name} onClick={onClick}>
      {label}
    </Button>
  );

  const actions: ReactNode[] = [];
  if (decider) {
    switch (request.kind) {
      case "install":
        if (request.installCommand) actions.push(button("copy", "Copy command", copyCommand));
        actions.push(
          button(
            "installed",
            "Installed — try again",
            () => void decide("installed", { action: "installed" }, tryingAgain),
            "primary",
          ),
        );
        break;
      case "permission":
        if (permissionAllowable(request)) {
          actions.push(
            button(
              "allow",
              "Allow always",
              () => void decide("allow", { action: "allow" }),
              "primary",
            ),
          );
        }
        actions.push(button("settings", "Open agent settings", agentSettings));
        break;
      case "access":
        actions.push(button("grant", "Grant it", () => setGranting(true), "primary"));
        break;
      case "denials": {
        const rules = allowableRules(request.denials);
        if (rules.length > 0) {
          actions.push(
            button(
              "allow",
              "Allow always",
              () => void decide("allow", { action: "allow", rules }),
              "primary",
            ),
          );
        }
        if (offersAskMode(settings)) {
          actions.push(
            button(
              "ask_mode",
              "Switch to “Ask me”",
              () => void decide("ask_mode", { action: "ask_mode" }),
            ),
          );
        }
        actions.push(button("settings", "Open agent settings", agentSettings));
        break;
      }
      case "connection": {
        actions.push(
          button("grant", "Grant", () => void decide("grant", { action: "grant" }), "primary"),
        );
        const room = request.roomId ? ws.state.conversations.get(request.roomId) : undefined;
        if (room?.kind === "room" && room.name) {
          actions.push(
            button(
              "grant-room",
              `Only in #${room.name}`,
              () => void decide("grant-room", { action: "grant", rooms: [room.id] }),
            ),
          );
        }
        actions.push(
          button("connections", "Open Connections", () =>
            openSettings({ tab: "workspace", workspaceSection: "connections" }),
          ),
        );
        break;
      }
    }
    actions.push(
      button("dismiss", "Dismiss", () => void decide("dismiss", { action: "dismiss" }), "ghost"),
    );
  } else if (canRetry(request) && request.canDecide) {
    actions.push(
      button("retry", "Try again", () => void decide("retry", { action: "retry" }, tryingAgain)),
    );
  }

  return (
    <RequestCard icon={kind.icon} agent={agent} head={kind.head} kind={request.kind}>
      <Content request={request} agent={agent} settings={settings} />
      {open && !decider && (
        <p className="pm-capreq__waiting">{waitingText(request, ownerName(ws, agentMember))}</p>
      )}
      {!open && (request.decision || request.decidedBy) && (
        <p className="pm-capreq__decision">
          <Icon name={request.status === "dismissed" ? "x" : "check"} size={14} />
          <span>{decisionText(request, deciderName(ws, request.decidedBy))}</span>
        </p>
      )}
      {granting ? (
        <GrantForm
          agent={agent}
          initial={request.what ?? ""}
          busy={busy === "grant"}
          onCancel={() => setGranting(false)}
          onSave={(text, expiresAt) =>
            void decide("grant", { action: "grant", text, expiresAt }, () => setGranting(false))
          }
        />
      ) : (
        actions.length > 0 && <div className="pm-capreq__actions">{actions}</div>
      )}
    </RequestCard>
  );
}

function deciderName(
  ws: { member(id: string | null | undefined): Member | undefined },
  id: string | null | undefined,
): string | null {
  const who = ws.member(id);
  return who ? firstName(who.displayName) : null;
}

function ownerName(
  ws: { member(id: string | null | undefined): Member | undefined },
  agent: Member | undefined,
): string | null {
  const owner = ws.member(agent?.agent?.ownerMemberId ?? null);
  return owner ? firstName(owner.displayName) : null;
}

function Content({
  request,
  agent,
  settings,
}: {
  request: CapabilityRequest;
  agent: string;
  settings: AgentSettings | undefined;
}) {
  const what = request.what ? <p className="pm-capreq__what">{request.what}</p> : null;
  const why = request.why ? <p className="pm-capreq__why">{request.why}</p> : null;
  switch (request.kind) {
    case "install":
      return (
        <>
          {what}
          {why}
          {request.installCommand && (
            <pre className="pm-capreq__command" aria-label="Install command">
              {request.installCommand}
            </pre>
          )}
        </>
      );
    case "permission": {
      const setting = settingText(request);
      return (
        <>
          {what}
          {why}
          {setting &&
            (request.rule ? (
              <p className="pm-capreq__setting">
                <code>{setting}</code>
              </p>
            ) : (
              <p className="pm-capreq__setting">{setting}</p>
            ))}
        </>
      );
    }
    case "denials": {
      const allowable = new Set(allowableRules(request.denials));
      const hint = shellHint(request.denials, agent, settings?.permissionMode);
      return (
        <>
          <ul className="pm-capreq__denials">
            {(request.denials ?? []).map((d, i) => (
              <li key={i}>
                <span className="pm-capreq__tool">{d.tool}</span>
                <span className="pm-capreq__summary">{d.summary}</span>
                {d.rule && allowable.has(d.rule) && <code>{d.rule}</code>}
              </li>
            ))}
          </ul>
          {hint && <p className="pm-capreq__hint">{hint}</p>}
        </>
      );
    }
    case "connection": {
      const c = request.connection;
      return (
        <>
          {c && (
            <p className="pm-capreq__what">
              <strong>{c.name}</strong>
              {c.description ? ` · ${c.description}` : ""}
            </p>
          )}
          {why}
        </>
      );
    }
    default:
      return (
        <>
          {what}
          {why}
        </>
      );
  }
}
