// The "Are you @login?" line under a GitHub relay's card, while the viewer hasn't connected
// GitHub: connecting signs in in the browser and the line goes once the account shows.
import { useState } from "react";
import { useAction } from "../../agents/useAction";
import { hasFeature } from "../../lib/api/features";
import { useWorkspace } from "../../lib/live";
import type { MessageRecord } from "../../messages/types";
import { GithubIdentityPrompt } from "../../messages/blocks/GithubIdentityPrompt";
import { clearConnected, useCheckKey, useGithubConnected } from "./check";
import { useAccountsClient } from "./client";
import { githubSignedIn, myGithubLink } from "./logic";
import { useBrowserSignIn } from "./useBrowserSignIn";

export function GithubPrompt({ message }: { message: MessageRecord }) {
  const ws = useWorkspace();
  const key = useCheckKey();
  const connected = useGithubConnected();
  const client = useAccountsClient();
  const action = useAction();
  const signIn = useBrowserSignIn(key);
  const [started, setStarted] = useState(false);
  if (connected !== false) return null;
  const logins = Array.isArray(message.card?.unlinked)
    ? message.card.unlinked.filter((l): l is string => typeof l === "string")
    : [];
  if (!logins.length) return null;
  const memberId = ws.me?.id;
  const act = hasFeature(ws.state.workspace, "github-connect");

  const connect = () =>
    action.run("connect", async () => {
      await signIn.begin(() => client.githubSignIn({ act }), {
        load: client.githubLinks,
        done: (links) => githubSignedIn(myGithubLink(links, memberId), false),
        onDone: () => {
          if (key) clearConnected(key);
        },
      });
      setStarted(true);
    });

  return (
    <GithubIdentityPrompt
      logins={logins}
      started={started}
      onConnect={() => {
        if (action.busy === null) void connect();
      }}
    />
  );
}
