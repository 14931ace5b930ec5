import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { CONFIRM_ARM_MS, Icon, IconButton, menuKeyDown, useToast } from "../../ui";
import { errorText } from "../../lib/api/errors";
import { hasFeature } from "../../lib/api/features";
import { useWorkspace, type Conversation } from "../../lib/live";
import type { HeaderActionProps } from "../../conversation/slots";
import { useMenuFrame } from "../../shell/menu";
import { BringInDialog } from "../lazy";
import "./dm.css";
import { isolated } from "../../lib/bidi";

/** A group conversation: a direct message with no purpose and three or more members. */
export function isGroupConversation(c: Conversation): boolean {
  return c.kind === "dm" && !c.purpose && (c.memberIds?.length ?? 0) >= 3;
}

// The guideline card comes with agent guidelines; until it installs an opener the button
// only shows.
let guidelineOpener: ((c: Conversation) => void) | null = null;

/** Installs what the guideline button opens; the returned function removes it. */
export function setDmGuidelineOpener(open: (c: Conversation) => void): () => void {
  guidelineOpener = open;
  return () => {
    if (guidelineOpener === open) guidelineOpener = null;
  };
}

/** The direct-message header's own actions: bring in, remove an agent, guideline, options. */
export function DmActions({ conversation: c }: HeaderActionProps) {
  if (c.kind !== "dm" || c.purpose || c.archivedAt) return null;
  return <Actions conversation={c} />;
}

function Actions({ conversation: c }: { conversation: Conversation }) {
  const ws = useWorkspace();
  const [bringingIn, setBringingIn] = useState(false);
  const workspace = ws.state.workspace;
  const agents = (c.agents ?? []).map((a) => a.memberId);
  const options =
    hasFeature(workspace, "dm-archive") && isGroupConversation(c) && c.createdBy === ws.me?.id;
  return (
    <span className="pm-dm-actions">
      <IconButton icon="bot" label="Bring in an agent" onClick={() => setBringingIn(true)} />
      {agents.length > 0 && <RemoveAgentMenu conversation={c} agentIds={agents} />}
      {hasFeature(workspace, "guidelines") && (
        <IconButton
          icon="book-open"
          label={c.guideline ? "Guideline for agents" : "Write a guideline for agents"}
          onClick={() => guidelineOpener?.(c)}
        />
      )}
      {options && <OptionsMenu conversation={c} />}
      {bringingIn && <BringInDialog conversation={c} onClose={() => setBringingIn(false)} />}
    </span>
  );
}

function HeaderMenu({
  icon,
  label,
  title,
  children,
}: {
  icon: "user-minus" | "ellipsis";
  label: string;
  title: string;
  children: (close: () => void) => ReactNode;
}) {
  const [open, setOpen] = useState(false);
  const trigger = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(false), []);
  const closeAndFocus = useCallback(() => {
    setOpen(false);
    trigger.current?.focus();
  }, []);
  useMenuFrame(open, menu, trigger, close);
  return (
    <span className="pm-dm-menu">
      <button
        ref={trigger}
        type="button"
        className="pm-iconbtn pm-iconbtn--md"
        aria-label={label}
        title={label}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        <Icon name={icon} size={16} />
      </button>
      {open && (
        <div
          ref={menu}
          className="pm-dm-menu__panel"
          role="menu"
          aria-label={title}
          onKeyDown={(e) => menuKeyDown(e, closeAndFocus)}
        >
          <div className="pm-dm-menu__title">{title}</div>
          {children(close)}
        </div>
      )}
    </span>
  );
}

function RemoveAgentMenu({
  conversation: c,
  agentIds,
}: {
  conversation: Conversation;
  agentIds: string[];
}) {
  const ws = useWorkspace();
  const toast = useToast();
  const remove = async (agentId: string) => {
    const name = ws.displayName(agentId);
    try {
      const answer = await ws.api.removeAgentFromDm<Conversation>(c.id, agentId);
      if (answer && typeof answer.id === "string") ws.upsertConversation(answer);
      toast(isolated`${name} left. It keeps nothing from this conversation.`);
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    }
  };
  return (
    <HeaderMenu icon="user-minus" label="Remove an agent" title="Remove from conversation">
      {(close) =>
        agentIds.map((id) => (
          <button
            key={id}
            type="button"
            role="menuitem"
            onClick={() => {
              close();
              void remove(id);
            }}
          >
            <Icon name="bot" size={14} />
            {ws.displayName(id)}
          </button>
        ))
      }
    </HeaderMenu>
  );
}

function OptionsMenu({ conversation: c }: { conversation: Conversation }) {
  const ws = useWorkspace();
  const toast = useToast();
  const title = ws.conversationTitle(c);
  const [armed, setArmed] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );
  // The store changes when the server says so; the page only asks.
  const archive = async () => {
    try {
      await ws.api.archiveDm(c.id);
      toast(isolated`Archived ${title}. Restore it from Direct messages › Archived.`);
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    }
  };
  const remove = async () => {
    try {
      await ws.api.deleteDm(c.id);
      toast(isolated`Deleted ${title} for everyone.`);
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    }
  };
  return (
    <HeaderMenu icon="ellipsis" label="Conversation options" title="Conversation options">
      {(close) => (
        <>
          <button
            type="button"
            role="menuitem"
            onClick={() => {
              close();
              void archive();
            }}
          >
            <Icon name="archive" size={14} />
            Archive conversation
          </button>
          <button
            type="button"
            role="menuitem"
            className="pm-dm-menu__danger"
            data-armed={armed || undefined}
            onClick={() => {
              if (timer.current) clearTimeout(timer.current);
              timer.current = null;
              if (armed) {
                setArmed(false);
                close();
                void remove();
                return;
              }
              setArmed(true);
              timer.current = setTimeout(() => {
                timer.current = null;
                setArmed(false);
              }, CONFIRM_ARM_MS);
            }}
          >
            <Icon name={armed ? "triangle-alert" : "x"} size={14} />
            {armed ? "Delete for everyone, with its files" : "Delete conversation"}
          </button>
        </>
      )}
    </HeaderMenu>
  );
}
