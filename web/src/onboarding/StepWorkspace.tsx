import { useState } from "react";
import { Button, Field, Icon, Spinner, TextInput } from "../ui";
import { createApi } from "../lib/api/client";
import { errorText } from "../lib/api/errors";
import { useSession } from "../lib/accounts/session";
import type { Me } from "../lib/api/types";
import { StepFooter, StepHead, type StepProps } from "./parts";
import { joinedWorkspace, type FlowState, type Joined } from "./state";
import { CODE_LENGTH, cleanCode, showCode } from "./text";

/** The new workspace's rooms and other people, for the preview; failures leave them empty. */
async function loadWorkspace(
  server: string,
  token: string,
  joined: Joined,
): Promise<Partial<FlowState>> {
  const ws = joinedWorkspace(joined);
  if (!ws) return {};
  const api = createApi(server, token, ws.id);
  const myId = joined.me.member?.id;
  const [rooms, people, serverInfo] = await Promise.all([
    api.conversations().then(
      (list) => list.filter((c) => c.kind === "room" && c.name).map((c) => c.name!),
      () => [],
    ),
    api.members().then(
      (list) =>
        list
          .filter((m) => m.kind === "human" && m.id !== myId && !m.removedAt && !m.hidden)
          .map((m) => ({ name: m.displayName, handle: m.handle ?? "" })),
      () => [],
    ),
    api.serverInfo().catch(() => null),
  ]);
  return { rooms, people, serverInfo };
}

export function StepWorkspace({ state, update, next, api, left }: StepProps) {
  const session = useSession();
  const [busy, setBusy] = useState<"join" | "create" | null>(null);
  const [error, setError] = useState<{ mode: "join" | "create"; text: string } | null>(null);
  const ws = joinedWorkspace(state.joined);

  const go = async (how: "join" | "create") => {
    const account = session.account;
    if (!account) return;
    setBusy(how);
    setError(null);
    try {
      const me =
        how === "join"
          ? await api.joinWorkspace<Me>({ inviteCode: showCode(state.code) })
          : await api.createWorkspace<Me>({ name: state.wsName.trim() });
      const joined: Joined = { me, how };
      update({ joined });
      update(await loadWorkspace(account.server, account.token, joined));
    } catch (e) {
      setError({ mode: how, text: errorText(e) });
    } finally {
      setBusy(null);
    }
  };

  if (state.joined && ws) {
    const joinedIt = state.joined.how === "join";
    return (
      <div className="pm-onb__step">
        <StepHead
          title={joinedIt ? `You're in ${ws.name}.` : `${ws.name} is ready.`}
          lead="A workspace holds your rooms, people and agents."
        />
        <div className="pm-onb__done-card" role="status">
          <Icon name="circle-check" size={20} />
          <div>
            <strong>{joinedIt ? `Joined ${ws.name}` : `Created ${ws.name}`}</strong>
            <p>
              {joinedIt
                ? "Its rooms, people and agents are yours to use."
                : "You're its owner. Invite people next."}
            </p>
          </div>
        </div>
        <StepFooter left={left} submit={{ onClick: next }} />
      </div>
    );
  }

  const option = (mode: "join" | "create", title: string, detail: string) => (
    <button
      type="button"
      className="pm-onb__option"
      aria-pressed={state.mode === mode}
      onClick={() => {
        update({ mode });
        setError(null);
      }}
    >
      <strong>{title}</strong>
      <span>{detail}</span>
    </button>
  );

  return (
    <div className="pm-onb__step">
      <StepHead
        title="Join your team, or start one."
        lead="A workspace holds your rooms, people and agents."
      />
      {option("join", "I have an invite code", "Join a workspace a teammate already made.")}
      {state.mode === "join" && (
        <form
          className="pm-onb__inline"
          onSubmit={(e) => {
            e.preventDefault();
            if (state.code.length === CODE_LENGTH && !busy) void go("join");
          }}
        >
          <Field
            label="Invite code"
            hint="It's under Workspace & invite, in their account menu."
            error={error?.mode === "join" ? error.text : undefined}
          >
            <TextInput
              mono
              autoFocus
              autoComplete="off"
              spellCheck={false}
              placeholder="XXXX-XXXX"
              value={showCode(state.code)}
              onChange={(e) => update({ code: cleanCode(e.target.value) })}
            />
          </Field>
          <Button type="submit" disabled={state.code.length !== CODE_LENGTH || !!busy}>
            {busy === "join" && <Spinner />}
            Join workspace
          </Button>
        </form>
      )}
      {option(
        "create",
        "Create a new workspace",
        "You'll be its owner and can invite people next.",
      )}
      {state.mode === "create" && (
        <form
          className="pm-onb__inline"
          onSubmit={(e) => {
            e.preventDefault();
            if (state.wsName.trim() && !busy) void go("create");
          }}
        >
          <Field
            label="Workspace name"
            hint="You can rename it later."
            error={error?.mode === "create" ? error.text : undefined}
          >
            <TextInput
              autoFocus
              placeholder="Hollin Works"
              value={state.wsName}
              maxLength={80}
              onChange={(e) => update({ wsName: e.target.value })}
            />
          </Field>
          <Button type="submit" disabled={!state.wsName.trim() || !!busy}>
            {busy === "create" && <Spinner />}
            Create workspace
          </Button>
        </form>
      )}
      <StepFooter left={left} submit={{ disabled: true }} />
    </div>
  );
}
