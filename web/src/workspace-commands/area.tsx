// What workspace commands and skills add: their two pages in Settings › Workspace, each loaded
// on first use.
import { lazyView } from "../app/lazyView";
import { own, type Area } from "../app/plug";

const CommandsSettingsPage = own(
  lazyView(() => import("./CommandsPage").then((m) => m.CommandsPage)),
);
const SkillsSettingsPage = lazyView(() => import("./SkillsPage").then((m) => m.SkillsPage));

export const workspaceCommandsArea: Area = {
  name: "workspace-commands",
  settingsPages: {
    "workspace:commands": CommandsSettingsPage,
    "workspace:skills": SkillsSettingsPage,
  },
};
