// Loads what the Tools section shows: the catalogue (cached per server), the agent's tools and
// the workspace skills. A failed load toasts and leaves its part loading until a later visit.
import { useEffect, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { useToast } from "../../ui";
import {
  useToolsClient,
  type AgentTools,
  type ToolsCatalog,
  type WorkspaceSkill,
} from "../clients/tools";

/** The agent's tools with whatever the server left out filled in. */
export function agentToolsOf(answer: Partial<AgentTools> | null | undefined): AgentTools {
  return {
    tools: answer?.tools && typeof answer.tools === "object" ? answer.tools : {},
    skills: Array.isArray(answer?.skills) ? answer.skills : [],
    customServers: Array.isArray(answer?.customServers) ? answer.customServers : null,
  };
}

function skillsOf(answer: unknown): WorkspaceSkill[] {
  if (Array.isArray(answer)) return answer as WorkspaceSkill[];
  const list = (answer as { skills?: unknown } | null)?.skills;
  return Array.isArray(list) ? (list as WorkspaceSkill[]) : [];
}

export interface ToolsData {
  catalog: ToolsCatalog | null;
  /** The agent's tools as last saved; null while loading. */
  saved: AgentTools | null;
  /** A new saved state, or a change of the latest one (answers may arrive in any order). */
  setSaved(next: AgentTools | ((now: AgentTools) => AgentTools)): void;
  /** Null while loading, and when the workspace has no file storage to keep them in. */
  skills: WorkspaceSkill[] | null;
}

export function useToolsData(agentId: string, storage: boolean): ToolsData {
  const client = useToolsClient();
  const toast = useToast();
  const [catalog, setCatalog] = useState<ToolsCatalog | null>(null);
  const [saved, setSavedFor] = useState<{ agentId: string; tools: AgentTools } | null>(null);
  const [skills, setSkills] = useState<WorkspaceSkill[] | null>(null);

  useEffect(() => {
    let live = true;
    client.catalog().then(
      (answer) => live && setCatalog(answer),
      (error: unknown) => live && toast(errorText(error), { tone: "danger" }),
    );
    return () => {
      live = false;
    };
  }, [client, toast]);

  useEffect(() => {
    let live = true;
    client.agentTools(agentId).then(
      (answer) => live && setSavedFor({ agentId, tools: agentToolsOf(answer) }),
      (error: unknown) => live && toast(errorText(error), { tone: "danger" }),
    );
    return () => {
      live = false;
    };
  }, [client, toast, agentId]);

  useEffect(() => {
    if (!storage) return;
    let live = true;
    client.skills().then(
      (answer) => live && setSkills(skillsOf(answer)),
      (error: unknown) => live && toast(errorText(error), { tone: "danger" }),
    );
    return () => {
      live = false;
    };
  }, [client, toast, storage]);

  return {
    catalog,
    saved: saved?.agentId === agentId ? saved.tools : null,
    setSaved: (next) =>
      setSavedFor((now) => {
        if (typeof next !== "function") return { agentId, tools: next };
        return now?.agentId === agentId ? { agentId, tools: next(now.tools) } : now;
      }),
    skills: storage ? skills : null,
  };
}
