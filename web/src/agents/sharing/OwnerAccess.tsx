// How far the requests of people the agent is shared with reach, who answers when they need
// more, the access given so far, and what it may ask or post on its person's behalf. Each
// choice is saved at once.
import { useEffect, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { firstName, useWorkspace } from "../../lib/live";
import { Button, Choices, Toggle } from "../../ui";
import type { AgentRecord } from "../admin/types";
import {
  useOwnerAsksClient,
  type AccessGrant,
  type AccessSettings,
  type AgentAccess,
} from "../clients/ownerAsks";
import { accessSummary } from "../requests/owner";
import { accessOf } from "../requests/owner/phrases";
import { useAction } from "../useAction";
import {
  grantDuration,
  MESSAGE_TEAMMATES,
  POST_ELSEWHERE,
  reachNote,
  REACH_CHOICES,
} from "./access";

interface Loaded {
  agentId: string;
  access: AgentAccess | null;
  error: string | null;
}

export function OwnerAccess({ agentId, record }: { agentId: string; record: AgentRecord }) {
  const ws = useWorkspace();
  const client = useOwnerAsksClient();
  const { busy, run } = useAction();
  const [loaded, setLoaded] = useState<Loaded>({ agentId, access: null, error: null });

  useEffect(() => {
    let live = true;
    client.access(agentId).then(
      (access) => live && setLoaded({ agentId, access, error: null }),
      (error: unknown) => live && setLoaded({ agentId, access: null, error: errorText(error) }),
    );
    return () => {
      live = false;
    };
  }, [client, agentId]);

  const current = loaded.agentId === agentId ? loaded : { access: null, error: null };
  if (current.error) {
    return (
      <p className="pm-admin-note" role="alert">
        {current.error}
      </p>
    );
  }
  if (!current.access) {
    return (
      <p className="pm-admin-waiting" role="status">
        Loading…
      </p>
    );
  }
  const { canEdit, settings, grants } = current.access;
  const locked = !canEdit || busy !== null;
  const keep = (access: AgentAccess | undefined) => {
    if (access) setLoaded({ agentId, access, error: null });
  };
  const save = async (setting: Partial<AccessSettings>, done = "Saved") =>
    keep(await run("save", () => client.saveAccess(agentId, setting), done));
  const takeBack = async (grant: AccessGrant) =>
    keep(
      await run(
        `revoke-${grant.id}`,
        () => client.revoke(agentId, grant.id),
        `Taken back from ${firstName(ws.displayName(grant.requesterId))}`,
      ),
    );
  const full = record.accessLevel === "full";

  return (
    <>
      <section className="pm-sharing__group">
        <Choices
          legend="What people you share it with can reach"
          options={REACH_CHOICES.map((c) => ({ ...c, disabled: locked || full }))}
          value={settings.othersReach}
          onChange={(othersReach) =>
            void save({ othersReach: othersReach as AccessSettings["othersReach"] })
          }
        />
        <p className="pm-sharing__sub">{reachNote(record.accessLevel, record.runtime)}</p>
      </section>
      <section className="pm-sharing__group" aria-labelledby={`${agentId}-needs-more`}>
        <h4 className="pm-sharing__title" id={`${agentId}-needs-more`}>
          When someone needs more
        </h4>
        <Toggle
          label="People who manage it can answer too"
          detail="By default only you answer. Turn on to let the people you gave “Can mention and edit” answer as well."
          checked={settings.managersAnswer}
          disabled={locked}
          onChange={(managersAnswer) =>
            void save(
              { managersAnswer },
              managersAnswer ? "Managers can answer" : "Only you answer",
            )
          }
        />
      </section>
      <section className="pm-sharing__group" aria-labelledby={`${agentId}-given`}>
        <h4 className="pm-sharing__title" id={`${agentId}-given`}>
          Access you've given
        </h4>
        {grants.length === 0 ? (
          <p className="pm-admin-note">
            Nothing yet. When someone it's shared with needs more, it asks you.
          </p>
        ) : (
          <ul className="pm-admin-list" aria-label="Access you've given">
            {grants.map((g) => (
              <li key={g.id} className="pm-sharing__row">
                <span className="pm-sharing__row-text">
                  <span>
                    <span className="pm-sharing__name">{ws.displayName(g.requesterId)}</span>
                    {`: ${accessSummary(accessOf(g.access))}`}
                  </span>
                  <span className="pm-sharing__detail">{grantDuration(g)}</span>
                </span>
                {(canEdit || settings.managersAnswer) && (
                  <Button
                    size="sm"
                    variant="ghost"
                    disabled={busy !== null}
                    onClick={() => void takeBack(g)}
                  >
                    Take back
                  </Button>
                )}
              </li>
            ))}
          </ul>
        )}
      </section>
      <section className="pm-sharing__group">
        <Choices
          legend={
            <>
              Asking teammates for you
              <span className="pm-sharing__legend-sub">
                When you ask it to, it can ask a teammate a question for you and carry on with their
                answer.
              </span>
            </>
          }
          options={MESSAGE_TEAMMATES.map((c) => ({ ...c, disabled: locked }))}
          value={settings.messageTeammates}
          onChange={(v) => void save({ messageTeammates: v as AccessSettings["messageTeammates"] })}
        />
      </section>
      {settings.postElsewhere != null && (
        <section className="pm-sharing__group">
          <Choices
            legend={
              <>
                Posting in other conversations for you
                <span className="pm-sharing__legend-sub">
                  When the person it works for asks, it posts a message or a file, or forwards one,
                  in another conversation they're in: never one they aren't.
                </span>
              </>
            }
            options={POST_ELSEWHERE.map((c) => ({ ...c, disabled: locked }))}
            value={settings.postElsewhere}
            onChange={(v) => void save({ postElsewhere: v as AccessSettings["postElsewhere"] })}
          />
        </section>
      )}
    </>
  );
}
