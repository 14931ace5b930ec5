// What the task offers: hand it over or plan it first, else its agent; then GitHub, usage and
// the working copies.
import { useState, type ReactNode } from "react";
import { errorText } from "../../lib/api";
import { useWorkspace } from "../../lib/live";
import { useGithubClient } from "../../integrations/github/client";
import { Button, useToast, Isolate } from "../../ui";
import type { TodoDetail as ClientDetail } from "../todos/client";
import { AgentCard } from "../todos/parts/AgentCard";
import { HandOffForm } from "../todos/parts/HandOffForm";
import { Md } from "../todos/parts/Markdown";
import type { TodoDetail } from "../todos/parts/model";
import { EvidenceList, GitHubSummary, UsageSummary, WorkingCopies } from "../todos/parts/Summaries";
import { useTodos } from "../todos/store";
import {
  offersHandOff,
  planningNote,
  planningOf,
  planningUnderWay,
  type Rights,
  type TaskRecord,
} from "./taskLogic";

export const FOUND_ON_GITHUB = "Found on GitHub and recorded.";
export const NOT_ON_GITHUB = "Not on GitHub yet: asking again will open it.";

export interface OffersProps {
  task: TaskRecord;
  detail: TodoDetail | null;
  rights: Rights;
  wide: boolean;
  apply(detail: ClientDetail): void;
  reload(): void;
  onOpenTask(id: string): void;
  /** The planning start form, given a way to put it away. */
  planStart?: (onCancel: () => void) => ReactNode;
}

export function Offers(props: OffersProps) {
  const { task, detail, rights, wide, apply, reload, onOpenTask } = props;
  const ws = useWorkspace();
  const [form, setForm] = useState<"hand" | "plan" | null>(null);
  const agentId = task.agent?.memberId ?? null;
  const offered = offersHandOff(task);
  // A form left open when the offer went away doesn't come back with it.
  if (!offered && form) setForm(null);

  let head: ReactNode = null;
  if (offered) {
    if (form === "hand")
      head = (
        <HandOffForm
          todo={task}
          onDone={(d) => {
            apply(d);
            setForm(null);
          }}
          onCancel={() => setForm(null)}
        />
      );
    else if (form === "plan" && props.planStart) head = props.planStart(() => setForm(null));
    else
      head = (
        <div className="tp-offer">
          <div className="td-actions">
            <Button size="sm" variant="primary" onClick={() => setForm("hand")}>
              ✦ Hand to an agent
            </Button>
            {props.planStart && (
              <Button size="sm" variant="secondary" onClick={() => setForm("plan")}>
                Plan it first
              </Button>
            )}
          </div>
          <p className="td-muted">
            Hand it over, or have agents work out how and approve their plan before anything is
            done.
          </p>
        </div>
      );
  } else if (wide && planningUnderWay(task)) {
    head = <p className="tp-planning-note">{planningNote(String(planningOf(task)?.state))}</p>;
  } else if (agentId && detail) {
    head = rights.edit ? (
      <AgentCard
        detail={{ ...detail, todo: task as TodoDetail["todo"] }}
        onDetail={apply}
        reload={reload}
        onOpen={onOpenTask}
        hideSubtasks
      />
    ) : (
      <section className="tp-reader">
        <p>
          <Isolate>{ws.displayName(agentId)}</Isolate> is on it
        </p>
        {task.agent?.summary && <Md text={task.agent.summary} />}
        {(detail.evidence?.length ?? 0) > 0 && <EvidenceList items={detail.evidence!} />}
      </section>
    );
  }

  return (
    <section className="tp-offers">
      {head}
      {detail && <Extras task={task} detail={detail} reload={reload} />}
    </section>
  );
}

function Extras({
  task,
  detail,
  reload,
}: {
  task: TaskRecord;
  detail: TodoDetail;
  reload(): void;
}) {
  const store = useTodos();
  const github = useGithubClient();
  const toast = useToast();
  const check = async () => {
    try {
      const answer = await github.reconcileTask(task.id);
      toast(answer?.settled ? FOUND_ON_GITHUB : NOT_ON_GITHUB, { tone: "ok" });
      reload();
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    }
  };
  const remove = async (id: string) => {
    try {
      await store.api.removeWorktree(task.id, id);
      reload();
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    }
  };
  const copies = detail.worktrees ?? [];
  return (
    <>
      {detail.github && <GitHubSummary link={detail.github} onCheck={() => void check()} />}
      {detail.usage && detail.usage.runs > 0 && <UsageSummary usage={detail.usage} />}
      {copies.length > 0 && <WorkingCopies items={copies} onRemove={(id) => void remove(id)} />}
    </>
  );
}
