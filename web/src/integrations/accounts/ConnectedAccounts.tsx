// "Connected accounts" in the profile: the person's own Bitbucket and GitHub, each shown when
// the server has its feature.
import { hasFeature } from "../../lib/api/features";
import { useWorkspace } from "../../lib/live";
import { SettingsGroup } from "../../settings/blocks";
import { BitbucketCard } from "./BitbucketCard";
import { useCheckKey } from "./check";
import { GithubCard } from "./GithubCard";
import "./accounts.css";

export function ConnectedAccounts() {
  const ws = useWorkspace();
  const scope = useCheckKey();
  const workspace = ws.state.workspace;
  const bitbucket = hasFeature(workspace, "bitbucket");
  const github = hasFeature(workspace, "github");
  if (!bitbucket && !github) return null;
  const owner = ws.me?.role === "owner";
  return (
    <SettingsGroup title="Connected accounts">
      <div className="pm-accounts" key={scope ?? ""}>
        {github && (
          <GithubCard
            owner={owner}
            memberId={ws.me?.id}
            scope={scope}
            signInFeature={hasFeature(workspace, "github-sign-in")}
            connectFeature={hasFeature(workspace, "github-connect")}
          />
        )}
        {bitbucket && <BitbucketCard owner={owner} scope={scope} />}
      </div>
    </SettingsGroup>
  );
}
