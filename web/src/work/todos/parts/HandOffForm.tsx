// "Hand it to an agent": which agent, what to tell it, where it reports, and who closes it.
import { useMemo, useState } from "react";
import { errorText } from "../../../lib/api";
import { useLive, useWorkspace } from "../../../lib/live";
import { Button, Choices, Field, Select, TextArea, useToast } from "../../../ui";
import type { TodoDetail } from "../client";
import type { TodoRecord } from "./model";
import { chatDetail, threadDetail, threadUnavailable } from "./handoff";
import { useTodos } from "../store";
import { isolated } from "../../../lib/bidi";

export const INSTRUCTIONS_MAX = 4000;

export interface HandOffFormProps {
  todo: TodoRecord;
  /** The answer's detail, for a pane that shows it. */
  onDone(detail: TodoDetail): void;
  onCancel(): void;
}

export function HandOffForm({ todo, onDone, onCancel }: HandOffFormProps) {
  const ws = useWorkspace();
  const store = useTodos();
  const toast = useToast();
  const viewerId = ws.me?.id ?? "";
  const agents = useMemo(() => ws.agents.filter((a) => ws.canUseAgent(a.id)), [ws]);
  const current = todo.agent?.memberId;
  // The user's pick; until then the current agent or the first (the list may load after).
  const [picked, setPicked] = useState("");
  const [instructions, setInstructions] = useState("");
  const [report, setReport] = useState<"thread" | "chat">(todo.agent?.report ?? "thread");
  const [finish, setFinish] = useState<"review" | "close">(todo.agent?.finish ?? "review");
  const [busy, setBusy] = useState(false);
  const roomId = todo.source?.roomId ?? null;
  const conversation = useLive((s) => (roomId ? s.conversations.get(roomId) : undefined));

  if (!agents.length)
    return (
      <p className="td-muted">
        No agents are shared with you yet. Create one in Settings › Agents.
      </p>
    );

  const agent =
    agents.find((a) => a.id === picked) ?? agents.find((a) => a.id === current) ?? agents[0];
  const agentId = agent?.id ?? "";
  const agentName = agent?.displayName ?? "The agent";
  const blocked = threadUnavailable(todo, { conversation, viewerId, agentId, agentName });
  // A thread that can't be chosen gives way to the chat, and comes back when it can be.
  const where = blocked ? "chat" : report;

  const send = async () => {
    if (!agent) return;
    setBusy(true);
    try {
      const detail = await store.api.handOff(todo.id, {
        agentId: agent.id,
        instructions: instructions.trim() || undefined,
        report: where,
        finish,
      });
      store.upsert(detail.todo);
      for (const sub of detail.subtasks) store.upsert(sub);
      toast(`Handed to ${agent.displayName}`, { tone: "ok" });
      onDone(detail);
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };

  return (
    <form
      className="td-handoff"
      onSubmit={(e) => {
        e.preventDefault();
        void send();
      }}
    >
      <Field label="Agent">
        <Select
          aria-label="Agent"
          value={agentId}
          onChange={(e) => setPicked(e.target.value)}
          options={agents.map((a) => ({
            value: a.id,
            label: isolated`${a.displayName} · @${a.handle ?? ""}${ws.agentOnline(a.id) ? "" : " (offline)"}`,
          }))}
        />
      </Field>
      <Field
        label="Instructions"
        hint="Optional. The title, notes, due date and the message it came from go with it."
      >
        <TextArea
          rows={3}
          maxLength={INSTRUCTIONS_MAX}
          placeholder="Anything it should know or do first"
          value={instructions}
          onChange={(e) => setInstructions(e.target.value)}
        />
      </Field>
      <Choices
        legend="Where it reports"
        name="report"
        value={where}
        onChange={(v) => setReport(v as "thread" | "chat")}
        options={[
          {
            id: "thread",
            label: "In the thread it came from",
            detail: blocked ?? threadDetail(conversation),
            disabled: !!blocked,
          },
          {
            id: "chat",
            label: `In your private chat with ${agentName}`,
            detail: chatDetail(todo.title),
          },
        ]}
      />
      <Choices
        legend="When it's done"
        name="finish"
        value={finish}
        onChange={(v) => setFinish(v as "review" | "close")}
        options={[
          {
            id: "review",
            label: "Needs my review",
            detail:
              "It comes back to you with a summary: mark it done, or send it back with feedback.",
          },
          {
            id: "close",
            label: "Let it close it",
            detail: "It marks the to-do done itself. You can reopen it.",
          },
        ]}
      />
      <div className="td-actions">
        <Button variant="ghost" onClick={onCancel}>
          Cancel
        </Button>
        <Button variant="agent" type="submit" disabled={busy || !agent}>
          Hand off
        </Button>
      </div>
    </form>
  );
}
