import { useMemo, useState, type KeyboardEvent } from "react";
import {
  Avatar,
  Button,
  Choices,
  EmptyState,
  Icon,
  Modal,
  TextArea,
  personAvatar,
  useToast,
  Isolate,
} from "../../ui";
import { errorText } from "../../lib/api/errors";
import { plainText, useRoomMessages, useWorkspace, type Conversation } from "../../lib/live";
import { openSettings } from "../../shell/bus";
import {
  agentFacts,
  bringInCandidates,
  bringInWhere,
  briefNote,
  ordinaryMessages,
  preselect,
  scopeOptions,
  scopePreview,
  trimBrief,
  type Scope,
} from "./rules";
import "./bringIn.css";
import { isolated } from "../../lib/bidi";

export interface BringInDialogProps {
  conversation: Conversation;
  /** The text to start the brief from (a message that mentioned the agent). */
  brief?: string;
  /** Told whether a brief was posted, so the view can renew its composer. */
  onClose: (briefPosted?: boolean) => void;
}

/** "Bring in an agent" for a private room or a direct message. */
export function BringInDialog({ conversation: c, brief: given, onClose }: BringInDialogProps) {
  const ws = useWorkspace();
  const toast = useToast();
  const messages = useRoomMessages(c.id);
  const ordinary = useMemo(() => ordinaryMessages(messages), [messages]);
  const candidates = useMemo(
    () => bringInCandidates(c, ws.agents, ws.canUseAgent),
    // canUseAgent reads the members the agents came from.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [c, ws.agents],
  );
  const others = useMemo(() => ws.dmOthers(c).filter((m) => m.kind !== "agent"), [ws, c]);
  // Until one is picked, the one the brief asks for (the list may still be loading).
  const [agentId, setAgentId] = useState<string | null>(null);
  const agent = candidates.find((a) => a.id === agentId) ?? preselect(candidates, given);
  // The brief follows the chosen agent until it is edited.
  const [edited, setEdited] = useState<string | null>(null);
  const brief = edited ?? trimBrief(given ?? "", agent?.handle);
  const [scope, setScope] = useState<Scope>("recent");
  const [busy, setBusy] = useState(false);

  const header = (
    <span className="pm-bring-in__head">
      <span>Bring in an agent</span>
      <span className="pm-bring-in__where">{bringInWhere(c, others)}</span>
    </span>
  );

  if (!agent) {
    return (
      <Modal width={520} header={header} label="Bring in an agent" onClose={() => onClose()}>
        <EmptyState
          icon="bot"
          text="No agents you can bring in yet. Agents shared with you, and your own, appear here."
          action={
            <Button
              variant="secondary"
              onClick={() => {
                onClose();
                openSettings({ tab: "agents" });
              }}
            >
              Open Agents
            </Button>
          }
        />
      </Modal>
    );
  }

  const submit = async () => {
    if (busy) return;
    setBusy(true);
    const text = brief.trim();
    const body = { agentId: agent.id, scope, ...(text ? { brief: text } : {}) };
    try {
      const answer =
        c.kind === "room"
          ? await ws.api.bringAgentToRoom<Conversation>(c.id, body)
          : await ws.api.bringAgent<Conversation>(c.id, body);
      if (answer && typeof answer === "object" && typeof answer.id === "string") {
        ws.upsertConversation(answer);
      }
      onClose(!!text);
    } catch (error) {
      setBusy(false);
      toast(errorText(error), { tone: "danger" });
    }
  };
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      void submit();
    }
  };

  const preview = scopePreview(ordinary, scope, agent.displayName);
  const owner = ws.member(agent.agent?.ownerMemberId ?? null);
  const facts = agentFacts(agent, {
    meId: ws.me?.id,
    owner,
    gateway: ws.agentGateway(agent.id),
    online: ws.agentOnline(agent.id),
  });
  const readMark = (readable: boolean) => (
    <Icon
      name={readable ? "eye" : "eye-off"}
      size={14}
      className="pm-bring-in__mark"
      title={readable ? "It can read this" : "It can't read this"}
    />
  );

  return (
    <Modal
      width={560}
      header={header}
      label="Bring in an agent"
      className="pm-bring-in"
      onClose={() => onClose()}
      footer={
        <>
          <Button variant="ghost" onClick={() => onClose()}>
            Cancel
          </Button>
          <Button variant="agent" icon="bot" disabled={busy} onClick={() => void submit()}>
            Bring in <Isolate>{agent.displayName}</Isolate>
          </Button>
        </>
      }
    >
      <div className="pm-bring-in__agents" role="radiogroup" aria-label="Agent">
        {candidates.map((a) => {
          const chosen = a.id === agent.id;
          return (
            <button
              key={a.id}
              type="button"
              role="radio"
              aria-checked={chosen}
              className="pm-bring-in__agent"
              data-chosen={chosen || undefined}
              onClick={() => setAgentId(a.id)}
            >
              <Avatar {...personAvatar(a)} kind="agent" size={28} offline={!ws.agentOnline(a.id)} />
              <span className="pm-bring-in__who">
                <span className="pm-bring-in__name">{a.displayName}</span>
                <span className="pm-bring-in__handle">@{a.handle ?? ""}</span>
              </span>
            </button>
          );
        })}
      </div>

      <div className="pm-bring-in__brief">
        <span className="pm-bring-in__prefix">@{agent.handle ?? ""}</span>
        <TextArea
          rows={3}
          aria-label={`Brief for ${agent.displayName}`}
          placeholder={`What should ${agent.displayName} do? e.g. price a nightly backup and how long a restore takes`}
          value={brief}
          onChange={(event) => setEdited(event.target.value)}
          onKeyDown={onKeyDown}
        />
      </div>
      <p className="pm-bring-in__note">{briefNote(c, others)}</p>

      <Choices
        legend={isolated`What ${agent.displayName} can read`}
        className="pm-bring-in__scope"
        options={scopeOptions(ordinary.length)}
        value={scope}
        onChange={(id) => setScope(id as Scope)}
      />
      <ol className="pm-bring-in__preview" aria-label="What it can read">
        {preview.earlier && (
          <li data-readable={preview.earlier.readable || undefined}>
            {readMark(preview.earlier.readable)}
            <span className="pm-bring-in__line">{preview.earlier.text}</span>
          </li>
        )}
        {preview.rows.map(({ message, readable }) => (
          <li key={message.id} data-readable={readable || undefined}>
            {readMark(readable)}
            <span className="pm-bring-in__author">{ws.displayName(message.authorMemberId)}</span>
            <span className="pm-bring-in__line">{plainText(message.body)}</span>
          </li>
        ))}
        <li data-readable>
          {readMark(true)}
          <span className="pm-bring-in__line">{preview.after}</span>
        </li>
      </ol>

      <ul className="pm-bring-in__facts">
        {facts.map((fact) => (
          <li key={fact}>{fact}</li>
        ))}
      </ul>
    </Modal>
  );
}
