// What GitHub adds: the GitHub App's panel inside the Connections section's GitHub entry. The
// panel and what it loads are fetched on first use.
import { lazyView } from "../../app/lazyView";
import type { Area } from "../../app/plug";
import type { GithubPanelProps } from "../connections/registry";
import { integrationPanels } from "../connections/registry";
import type { GithubPanelState } from "./app/load";

const GithubAppPanel = lazyView<GithubPanelProps<GithubPanelState>>(() =>
  import("./app/GithubAppPanel").then((m) => m.GithubAppPanel),
);

export const githubArea: Area = {
  name: "github",
  install: () => {
    integrationPanels.registerGithub<GithubPanelState>({
      load: (api) => import("./app/load").then((m) => m.loadGithubApp(api)),
      Panel: GithubAppPanel,
    });
  },
};
