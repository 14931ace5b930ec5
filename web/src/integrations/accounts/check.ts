// Whether the viewer connected their GitHub account, asked by GitHub update cards: one shared
// answer per server, workspace and member, worked out once from the app's settings and the
// login links and kept until connecting or disconnecting clears it. Null means the question
// doesn't apply (signing in isn't on, or the server doesn't let people connect).
import { useEffect, useSyncExternalStore } from "react";
import { hasFeature } from "../../lib/api/features";
import { useWorkspace } from "../../lib/live";
import { accountsClient } from "./client";
import { myGithubLink } from "./logic";

export type Connected = boolean | null;

const answers = new Map<string, Connected>();
const asking = new Map<string, Promise<Connected>>();
const listeners = new Set<() => void>();

const changed = () => listeners.forEach((l) => l());

export const checkKey = (server: string, workspaceId: string, memberId: string) =>
  JSON.stringify([server, workspaceId, memberId]);

export interface CheckSource {
  settings: () => Promise<{ signIn: boolean }>;
  links: () => Promise<{ memberId: string; signedInAt: string | null }[]>;
}

/** The cached answer; undefined while it hasn't been worked out. */
export function connectedAnswer(key: string): Connected | undefined {
  return answers.get(key);
}

/** Works the answer out once per key; callers at the same time share one request. */
export function askConnected(key: string, memberId: string, source: CheckSource) {
  if (answers.has(key)) return Promise.resolve(answers.get(key)!);
  let pending = asking.get(key);
  if (!pending) {
    pending = Promise.all([source.settings(), source.links()])
      .then(([settings, links]): Connected => {
        if (!settings.signIn) return null;
        return !!myGithubLink(links as never, memberId)?.signedInAt;
      })
      .then(
        (answer) => {
          // A clear while asking leaves this answer unkept: it may be from before the change.
          if (asking.get(key) === pending) {
            answers.set(key, answer);
            asking.delete(key);
            changed();
          }
          return answer;
        },
        () => {
          // Not kept, so a later card asks again.
          if (asking.get(key) === pending) asking.delete(key);
          return null;
        },
      );
    asking.set(key, pending);
  }
  return pending;
}

/** Forgets the answer of one viewer (after connecting or disconnecting), or every one. */
export function clearConnected(key?: string): void {
  if (key === undefined) {
    answers.clear();
    asking.clear();
  } else {
    answers.delete(key);
    asking.delete(key);
  }
  changed();
}

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The key of the viewer in the current workspace, or null before they are known. */
export function useCheckKey(): string | null {
  const ws = useWorkspace();
  const workspaceId = ws.state.workspace?.id;
  const memberId = ws.me?.id;
  return workspaceId && memberId ? checkKey(ws.account.server, workspaceId, memberId) : null;
}

/** The viewer's answer; undefined while it's being worked out. */
export function useGithubConnected(): Connected | undefined {
  const ws = useWorkspace();
  const key = useCheckKey();
  const memberId = ws.me?.id;
  const connect = hasFeature(ws.state.workspace, "github-connect");
  const answer = useSyncExternalStore(subscribe, () => (key ? answers.get(key) : undefined));
  const { api } = ws;
  useEffect(() => {
    if (!connect || !key || !memberId || answers.has(key)) return;
    const client = accountsClient(api);
    void askConnected(key, memberId, {
      settings: client.githubSettings,
      links: client.githubLinks,
    });
  }, [api, connect, key, memberId, answer]);
  if (!connect) return null;
  return answer;
}
