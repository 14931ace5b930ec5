// "How agents respond" in a room's details: only when mentioned, or a default agent answers.
import { useState } from "react";
import { errorText } from "../../../lib/api/errors";
import { useWorkspace, type Conversation } from "../../../lib/live";
import { Choices, Select, useToast } from "../../../ui";
import { useGuidelinesClient } from "../../clients/guidelines";
import {
  responderCandidates,
  responderNote,
  responderOptions,
  type ResponderLookups,
} from "./texts";
import "./guideline.css";
import { isolated } from "../../../lib/bidi";

type Mode = "mentioned" | "default";

const CHOICES = [
  {
    id: "mentioned",
    label: "Only when mentioned",
    detail: "An agent answers when someone @mentions it.",
  },
  {
    id: "default",
    label: "A default agent answers",
    detail:
      "It answers messages that don't mention anyone, and replies in threads it started. People's messages only, never other agents'.",
  },
] as const;

export function HowAgentsRespond({ room }: { room: Conversation }) {
  const ws = useWorkspace();
  const client = useGuidelinesClient();
  const toast = useToast();
  // The choice while it is being saved, or while a default waits to be picked.
  const [pending, setPending] = useState<{ mode: Mode; agentId: string | null } | null>(null);

  const lookups: ResponderLookups = {
    meId: ws.me?.id,
    member: ws.member,
    canUseAgent: ws.canUseAgent,
  };
  const current =
    typeof room.answerAgentId === "string" && room.answerAgentId ? room.answerAgentId : null;
  const candidates = responderCandidates(room, ws.agents, lookups);
  const mode: Mode = pending?.mode ?? (current ? "default" : "mentioned");
  const chosen = pending ? pending.agentId : current;
  const options = responderOptions(room, candidates, lookups);
  const roomName = `#${room.name ?? ""}`;

  const send = async (agentId: string | null) => {
    setPending({ mode: agentId ? "default" : "mentioned", agentId });
    try {
      const answer = await client.setResponder(room.id, agentId);
      if (answer && typeof answer === "object" && answer.id) ws.upsertConversation(answer);
      else ws.upsertConversation({ id: room.id, answerAgentId: agentId });
      const name = agentId ? (ws.member(agentId)?.displayName ?? "An agent") : "";
      toast(
        agentId
          ? isolated`${name} answers in ${roomName} now`
          : isolated`Agents in ${roomName} answer only when mentioned`,
      );
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    } finally {
      // What the room has now shows again, whether it changed or not.
      setPending(null);
    }
  };

  const choose = (id: string) => {
    if (id === mode) return;
    if (id === "mentioned") {
      if (current) void send(null);
      else setPending(null);
      return;
    }
    if (!current && candidates.length === 1) void send(candidates[0]!.id);
    else setPending({ mode: "default", agentId: current });
  };

  return (
    <section className="pm-details__section pm-responder" aria-label="How agents respond">
      <h4>How agents respond</h4>
      <Choices
        options={CHOICES.map((c) => ({
          ...c,
          disabled: c.id === "default" && candidates.length === 0 && !current,
        }))}
        value={mode}
        onChange={choose}
      />
      {mode === "default" && options.length > 0 && (
        <Select
          aria-label="Default agent"
          options={options}
          value={chosen ?? undefined}
          placeholder="Pick an agent…"
          onChange={(event) => {
            if (event.target.value && event.target.value !== current) void send(event.target.value);
          }}
        />
      )}
      <p className="pm-responder__note">
        {responderNote(room, candidates, mode === "default", lookups)}
      </p>
    </section>
  );
}
