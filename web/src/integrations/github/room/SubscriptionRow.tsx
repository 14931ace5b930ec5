// One repository a room follows: what it hears about, and the filters that narrow it.
import { useRef, useState, type ReactNode } from "react";
import { useAction } from "../../../agents/useAction";
import { openLink } from "../../../desktop";
import { Choices, ConfirmButton, Field, TextInput, Toggle, useToast } from "../../../ui";
import {
  GITHUB_FEATURE_INFO,
  GITHUB_FEATURES,
  WORKFLOW_MODE_INFO,
  WORKFLOW_TRIGGERS,
  useGithubClient,
  type GithubFilters,
  type GithubSubscription,
  type WorkflowMode,
} from "../client";
import { FeatureChips } from "../../feeds/follows/parts";
import { changedList, LAST_FEATURE, overlay, toggledFeatures } from "./filters";

const FEATURE_CHIPS = GITHUB_FEATURES.map((id) => ({ id, ...GITHUB_FEATURE_INFO[id] }));

interface SubscriptionRowProps {
  roomId: string;
  sub: GithubSubscription;
  owner: boolean;
  /** The server's answer in its place; null once unfollowed. */
  replace: (next: GithubSubscription | null) => void;
}

export function SubscriptionRow({ roomId, sub, owner, replace }: SubscriptionRowProps) {
  const client = useGithubClient();
  const action = useAction();
  const toast = useToast();
  const busy = action.busy !== null;

  const change = async (name: string, filters: Partial<GithubFilters>) => {
    const next = await action.run(name, () =>
      client.updateSubscription(roomId, sub.id, overlay(sub, filters)),
    );
    if (next) replace(next);
  };

  const toggle = (id: string) => {
    const features = toggledFeatures(sub.features, id);
    if (!features) toast(LAST_FEATURE, { tone: "danger" });
    else void change(id, { features });
  };

  const unfollow = async () => {
    const done = await action.run("unfollow", () =>
      client.unsubscribe(roomId, { repository: sub.repository }),
    );
    if (done) replace(null);
  };

  const workflows = sub.workflowMode !== undefined && sub.features.includes("workflows");
  return (
    <li className="pm-follows__row" aria-label={sub.repository}>
      <div className="pm-follows__head">
        <button
          type="button"
          className="pm-follows__repo"
          onClick={() => openLink(`https://github.com/${sub.repository}`)}
        >
          {sub.repository}
        </button>
        <ConfirmButton
          size="sm"
          variant="ghost"
          confirmLabel="Unfollow"
          disabled={busy}
          onConfirm={() => void unfollow()}
        >
          Unfollow
        </ConfirmButton>
      </div>
      <FeatureChips
        chips={FEATURE_CHIPS}
        on={sub.features}
        label="What it hears about"
        disabled={busy}
        toggle={toggle}
      />
      <ListField
        label="Branches"
        placeholder="Default branch only"
        hint="For commits and workflow runs. Names or patterns like release/*, or * for all."
        now={sub.branches}
        send={(list) => change("branches", { branches: list.length ? list : null })}
      />
      <ListField
        label="Labels"
        placeholder="Any label"
        hint="Only issues and pull requests with one of these. A minus leaves one out: -wip."
        now={sub.labels}
        send={(labels) => change("labels", { labels })}
      />
      {sub.skipDrafts !== undefined && (
        <>
          <Toggle
            label="Draft pull requests"
            detail={
              sub.skipDrafts
                ? "Off: a pull request is posted once it's ready for review."
                : "On: drafts are posted as they're opened."
            }
            checked={!sub.skipDrafts}
            disabled={busy}
            onChange={(on) => void change("drafts", { skipDrafts: !on })}
          />
          <Toggle
            label="Only people in this workspace"
            detail="Only what people who've linked their GitHub login here do, as authors, commenters and pushers."
            checked={!!sub.onlyMembers}
            disabled={busy}
            onChange={(onlyMembers) => void change("people", { onlyMembers })}
          />
          <Toggle
            label="Skip bots"
            detail="Nothing by Dependabot, Renovate or other apps."
            checked={!!sub.skipBots}
            disabled={busy}
            onChange={(skipBots) => void change("bots", { skipBots })}
          />
        </>
      )}
      {workflows && <Actions sub={sub} busy={busy} change={change} />}
      {sub.workflowLogs !== undefined && (
        <Toggle
          label="Show the end of a failed job's log"
          detail={
            owner
              ? "Everyone in this room sees it. A log can hold what GitHub doesn't know to hide, like internal addresses or tokens made during the build."
              : "A workspace owner chooses this: a log can hold what shouldn't be shared. Without it, the card links to the log on GitHub."
          }
          checked={sub.workflowLogs}
          disabled={busy || !owner}
          onChange={(workflowLogs) => void change("logs", { workflowLogs })}
        />
      )}
    </li>
  );
}

interface ActionsProps {
  sub: GithubSubscription;
  busy: boolean;
  change: (name: string, filters: Partial<GithubFilters>) => Promise<void>;
}

/** How the room hears about Actions: which runs, of which workflows, started how. */
function Actions({ sub, busy, change }: ActionsProps) {
  const events = sub.workflowEvents ?? [];
  const modes = (Object.keys(WORKFLOW_MODE_INFO) as WorkflowMode[]).map((id) => ({
    id,
    ...WORKFLOW_MODE_INFO[id],
    disabled: busy,
  }));
  const trigger = (id: string) =>
    void change("events", {
      workflowEvents: events.includes(id) ? events.filter((e) => e !== id) : [...events, id],
    });
  return (
    <>
      <Choices
        legend="Actions"
        options={modes}
        value={sub.workflowMode}
        onChange={(id) => {
          if (id !== sub.workflowMode) void change("mode", { workflowMode: id as WorkflowMode });
        }}
      />
      <ListField
        label="Workflows"
        placeholder="Every workflow"
        hint="By name, as on GitHub: CI, Deploy."
        now={sub.workflowNames}
        send={(workflowNames) => change("workflowNames", { workflowNames })}
      />
      <Field
        label="Started by"
        hint={events.length ? "Only runs started like this." : "Any: pick some to narrow it."}
      >
        <FeatureChips
          chips={WORKFLOW_TRIGGERS}
          on={events}
          label="Started by"
          disabled={busy}
          toggle={trigger}
        />
      </Field>
    </>
  );
}

interface ListFieldProps {
  label: string;
  placeholder: string;
  hint: ReactNode;
  now: readonly string[] | null | undefined;
  /** Called on leaving the field or Enter, only when the list changed. */
  send: (list: string[]) => Promise<void>;
}

/** A comma list, sent when it's left or Enter is pressed. */
function ListField({ label, placeholder, hint, now, send }: ListFieldProps) {
  const [typed, setTyped] = useState(() => (now ?? []).join(", "));
  // Enter then leaving the field sends once: the list in flight counts as what's there.
  const sending = useRef<string[] | null>(null);
  const commit = () => {
    const list = changedList(typed, sending.current ?? now);
    if (!list) return;
    sending.current = list;
    void send(list).finally(() => {
      sending.current = null;
    });
  };
  return (
    <Field label={label} hint={hint}>
      <TextInput
        value={typed}
        placeholder={placeholder}
        onChange={(e) => setTyped(e.target.value)}
        onBlur={commit}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            commit();
          }
        }}
      />
    </Field>
  );
}
