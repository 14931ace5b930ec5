// What the Connections section loads for the GitHub entry: the app's settings and the logins
// people linked (a viewer the server keeps those from sees none).
import type { Api } from "../../../lib/api/client";
import type { GithubAppState } from "../../connections/registry";
import { githubAppClient, type GithubLink, type GithubSettings } from "../client";

export interface GithubPanelState extends GithubAppState {
  settings: GithubSettings;
  links: GithubLink[];
}

export async function loadGithubApp(api: Pick<Api, "call">): Promise<GithubPanelState> {
  const client = githubAppClient(api);
  const [settings, links] = await Promise.all([
    client.settings(),
    client.links().catch((): GithubLink[] => []),
  ]);
  return { verified: !!settings.verifiedAt, settings, links };
}
