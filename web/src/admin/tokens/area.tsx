// What API tokens add: the owners' page in Settings › Workspace, and the "Connect your AI
// tools" and "API tokens" parts of Settings › Account, each loaded on first use.
import { lazyView } from "../../app/lazyView";
import type { Area } from "../../app/plug";
import type { SettingsPageProps } from "../../settings/registry";

const WorkspaceTokensPage = lazyView<SettingsPageProps>(() =>
  import("./WorkspaceTokensPage").then((m) => m.WorkspaceTokensPage),
);
const ConnectPart = lazyView<SettingsPageProps>(() =>
  import("./ConnectPart").then((m) => m.ConnectPart),
);
const TokensPart = lazyView<SettingsPageProps>(() =>
  import("./TokensPart").then((m) => m.TokensPart),
);

export const apiTokensArea: Area = {
  name: "apiTokens",
  settingsPages: {
    "workspace:api": WorkspaceTokensPage,
    "account:ai/tools": ConnectPart,
    "account:ai/tokens": TokensPart,
  },
};
