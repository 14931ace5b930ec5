import { useEffect, useMemo, useState } from "react";
import { Button, Icon, MentionChip, Spinner, Isolate } from "../ui";
import { errorText } from "../lib/api/errors";
import { hasFeature } from "../lib/api/features";
import { MarkdownSurface, renderBody, setRenderContext } from "../lib/markdown";
import type { Conversation, Message, Run } from "../lib/api/types";
import { openSettings } from "../shell/bus";
import { useEvery } from "./hooks";
import { StepFooter, StepHead, type StepProps } from "./parts";
import { newestRunFor, RunCardView, type RunCardViewProps } from "../agents/runs";
import { joinedWorkspace } from "./state";
import { firstName } from "./text";
import { isolated } from "../lib/bidi";

export const TRY_POLL_MS = 1500;
export const TRY_TEXT = "what can you help us with?";

/** The room to try it in: "general", else the first room. */
export function tryRoom(list: readonly Conversation[]): Conversation | null {
  const rooms = list.filter((c) => c.kind === "room" && !c.archivedAt);
  return rooms.find((c) => c.name === "general") ?? rooms[0] ?? null;
}

export function StepTry({ state, finish, wsApi, left }: StepProps) {
  const ws = joinedWorkspace(state.joined);
  const agent = state.agent!;
  const handle = agent.handle ?? "";
  const [room, setRoom] = useState<Conversation | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [posted, setPosted] = useState<Message | null>(null);
  const [run, setRun] = useState<Run | null>(null);
  const [reply, setReply] = useState<Message | null>(null);
  const computer = state.connected?.name ?? state.computer?.gateway.name ?? null;
  const meHandle = state.joined?.me.member?.handle?.toLowerCase() ?? null;
  // The workspace isn't open yet: mentions know only the agent and the user.
  useEffect(() => {
    const agentHandle = handle.toLowerCase();
    setRenderContext({
      kindOf: (h) => (h === agentHandle ? "agent" : h === meHandle ? "human" : null),
      meHandle,
    });
    return () => setRenderContext(null);
  }, [handle, meHandle]);
  const replyHtml = useMemo(() => (reply ? renderBody(reply.body) : ""), [reply]);
  const meId = state.joined?.me.member?.id ?? null;
  const me = firstName(state.name);

  useEffect(() => {
    if (!wsApi) return;
    let live = true;
    wsApi.conversations().then(
      (list) => {
        if (!live) return;
        const found = tryRoom(list);
        setRoom(found);
        if (!found) setError("This workspace has no room to try it in yet.");
      },
      (e: unknown) => {
        if (live) setError(errorText(e));
      },
    );
    return () => {
      live = false;
    };
  }, [wsApi]);

  // Until the agent has replied, and only while this step is shown.
  useEvery(TRY_POLL_MS, !!posted && !reply && !!wsApi && !!room, async () => {
    if (!wsApi || !room || !posted) return;
    try {
      const [runs, thread] = await Promise.all([
        wsApi.runs(room.id),
        wsApi.thread<{ replies?: Message[] }>(posted.id),
      ]);
      setRun(newestRunFor(runs, posted.id));
      const answer = (thread.replies ?? []).find((m) => m.authorMemberId === agent.id);
      if (answer) setReply(answer);
    } catch {
      // The next read tries again.
    }
  });

  const send = async () => {
    if (!wsApi || !room) return;
    setBusy(true);
    setError(null);
    try {
      setPosted(await wsApi.postMessage(room.id, { body: `@${handle} ${TRY_TEXT}` }));
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  // The user made the agent: they own it, asked for the run and are its only approver.
  const runProps = (shown: Run): RunCardViewProps => ({
    run: shown,
    agent: { id: agent.id, name: agent.displayName, handle: agent.handle },
    computer: computer ? { name: computer } : null,
    owner: me,
    requester: me,
    approver: "owner",
    ownsAgent: true,
    canCancel: true,
    firstName: (id) => (id === meId ? me : null),
    actions: wsApi
      ? {
          cancel: () => wsApi.cancelRun(shown.id, {}),
          retry: () => wsApi.retryRun(shown.id, {}),
          approve: () => wsApi.approveRun(shown.id, {}),
          decline: () => wsApi.declineRun(shown.id, {}),
        }
      : {},
  });

  const roomName = room?.name ?? "general";
  const open = () => finish(ws?.id ?? null);
  const apiTokens = ws ? hasFeature(ws, "api-tokens") : false;

  return (
    <div className="pm-onb__step">
      <StepHead
        title={reply ? "You're set." : `Say hi to ${agent.displayName}.`}
        lead={
          reply
            ? isolated`${state.invited.length > 0 ? "Your invites are on their way. " : ""}Next, try ${firstName(agent.displayName)} on a real question, or add another agent from Settings.`
            : state.connected
              ? isolated`Mention it in #${roomName}. It works on ${state.connected.name} and answers in the thread.`
              : `Mention it in #${roomName}. It answers in the thread once its computer connects.`
        }
      />
      <div className="pm-onb__try" aria-label={`#${roomName}`} role="group">
        {!posted ? (
          <>
            <p className="pm-onb__note">This is the start of #{roomName}.</p>
            <div className="pm-onb__composer">
              <span>
                <MentionChip kind="agent" handle={handle} /> {TRY_TEXT}
              </span>
              <Button
                size="sm"
                icon="send-horizontal"
                disabled={!room || busy}
                onClick={() => void send()}
              >
                {busy && <Spinner />}
                Send
              </Button>
            </div>
          </>
        ) : (
          <>
            <div className="pm-onb__message">
              <strong>You</strong>
              <p>
                <MentionChip kind="agent" handle={handle} /> {TRY_TEXT}
              </p>
            </div>
            {run && !reply && <RunCardView {...runProps(run)} />}
            {!run && !reply && (
              <p className="pm-onb__note">
                <Spinner /> Waiting for <Isolate>{agent.displayName}</Isolate>…
              </p>
            )}
            {reply && (
              <div className="pm-onb__message pm-onb__message--reply" role="status">
                <strong>{agent.displayName}</strong>
                <MarkdownSurface html={replyHtml} />
              </div>
            )}
          </>
        )}
      </div>
      {apiTokens && (
        <div className="pm-onb__card">
          <Icon name="terminal" size={18} />
          <div>
            <strong>Use Claude Desktop, Claude Code or Codex?</strong>
            <p>
              Let them ask your agents and post your project's updates here, as you. A few minutes,
              now or later in Settings › Account.
            </p>
          </div>
          <Button
            size="sm"
            variant="secondary"
            onClick={() => {
              openSettings({ tab: "account", accountSection: "ai-tools" });
              open();
            }}
          >
            Set it up
          </Button>
        </div>
      )}
      <StepFooter
        left={left}
        error={error}
        submit={{
          label: reply ? `Open ${ws?.name ?? "workspace"}` : "Skip and open workspace",
          onClick: open,
        }}
      />
    </div>
  );
}
