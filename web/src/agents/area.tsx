// What agents add to the workspace. Their views and section marks are chunks of their own, and
// so are the cards drawn in rows (`lazy.tsx`).
import { createElement } from "react";
import type { Area } from "../app/plug";
import { lazyView } from "../app/lazyView";
import type { SectionMarkHook } from "./settings/sections";
import type { SettingsPageProps } from "../settings/registry";
import { registerDecisionRows } from "./runs/decisions/rows";
import { registerHeldRows } from "./requests/held/rows";
import { registerOwnerAskRows } from "./requests/owner/rows";
import { OwnerAsksProvider } from "./requests/owner/OwnerAsksProvider";
import { GuidelineDialogHost, openGuidelineDialog } from "./requests/guideline/host";
import { requestSystemCard } from "./requests";
import { useRunSlots } from "./runs/slots";
import { PREMADE_ROWS } from "./premade/registry";
import { premadeJobs } from "./premade/registry";
import { roomDetailSlots } from "../rooms/details/tabs";
import { setDmGuidelineOpener } from "../rooms/dm/DmActions";

/**
 * A section's mark kept in the section's chunk. The page waits for every mark before it draws
 * (see `marksReady`), so the hook is there from the page's first render.
 */
function lazyMark(load: () => Promise<SectionMarkHook>) {
  let hook: SectionMarkHook | null = null;
  const preload = () => load().then((h) => void (hook = h));
  const useMark: SectionMarkHook = (agentId) => (hook ? hook(agentId) : null);
  return Object.assign(useMark, { preload });
}

const marks = {
  overview: lazyMark(() => import("./settings/marks").then((m) => m.useOverviewMark)),
  runsOn: lazyMark(() => import("./settings/marks").then((m) => m.useRunsOnMark)),
  abilities: lazyMark(() => import("./settings/marks").then((m) => m.useAbilitiesMark)),
  inherits: lazyMark(() => import("./settings/marks").then((m) => m.useInheritsMark)),
  sharing: lazyMark(() => import("./sharing").then((m) => m.useSharingMark)),
  ownership: lazyMark(() => import("./ownership").then((m) => m.useOwnershipMark)),
  versions: lazyMark(() => import("./versions").then((m) => m.useVersionsMark)),
  activity: lazyMark(() => import("./settings/activity/mark").then((m) => m.useActivityMark)),
  memory: lazyMark(() => import("./memory").then((m) => m.useMemorySectionMark)),
};

const marksReady = () => Promise.all(Object.values(marks).map((m) => m.preload()));

/** Views drawn inside other pages: usage, and the guideline parts of a room's details. */
export const UsageView = lazyView(() => import("./usage").then((m) => m.UsageView));
export const GuidelineCard = lazyView(() =>
  import("./requests/guideline/GuidelineCard").then((m) => m.GuidelineCard),
);
export const HowAgentsRespond = lazyView(() =>
  import("./requests/guideline/HowAgentsRespond").then((m) => m.HowAgentsRespond),
);
const AgentSettingsPage = lazyView<SettingsPageProps>(() =>
  marksReady().then(() => import("./settings/AgentSettingsPage").then((m) => m.AgentSettingsPage)),
);

/** Views the main view opens: an agent's private chat, the new-agent page, "Handed to you". */
export const ChatView = lazyView(() => import("./chat").then((m) => m.ChatView));
export const NewAgentWizard = lazyView(() => import("./wizard").then((m) => m.NewAgentWizard));
export const HandedToYou = lazyView(() => import("./ownership").then((m) => m.HandedToYou));

/** The premade jobs' set-up flows and pages, opened from the agent directory. */
export const premadeViews = {
  reporterFlow: lazyView(() => import("./premade/reporters").then((m) => m.statusReporterJob.Flow)),
  reporterPage: lazyView(() => import("./premade/reporters").then((m) => m.statusReporterJob.Page)),
  standInFlow: lazyView(() => import("./standins").then((m) => m.standInJob.Flow)),
  standInPage: lazyView(() => import("./standins").then((m) => m.standInJob.Page)),
};

export const agentsArea: Area = {
  name: "agents",
  providers: { ownerAsks: OwnerAsksProvider },
  messageSlots: { systemCard: requestSystemCard },
  liveMessageSlots: {
    claims: ["runCards", "footer", "working", "menu.continueIn"],
    use: useRunSlots,
  },
  hosts: [GuidelineDialogHost],
  settingsPages: {
    agents: AgentSettingsPage,
    "account:usage/report": ({ onOpenConversation }) => (
      <UsageView scope="mine" compact onOpenConversation={onOpenConversation} />
    ),
    "workspace:usage": ({ onOpenConversation }) => (
      <UsageView scope="workspace" onOpenConversation={onOpenConversation} />
    ),
  },
  agentSections: {
    overview: {
      view: lazyView(() => import("./overview").then((m) => m.OverviewSection)),
      useMark: marks.overview,
    },
    "runs-on": {
      view: lazyView(() => import("./runsOn").then((m) => m.RunsOnSection)),
      useMark: marks.runsOn,
    },
    abilities: {
      view: lazyView(() => import("./abilities").then((m) => m.AbilitiesSection)),
      useMark: marks.abilities,
    },
    tools: { view: lazyView(() => import("./tools").then((m) => m.ToolsSection)) },
    inherits: {
      view: lazyView(() => import("./abilities").then((m) => m.InheritsSection)),
      useMark: marks.inherits,
    },
    sharing: {
      view: lazyView(() => import("./sharing").then((m) => m.SharingSection)),
      useMark: marks.sharing,
    },
    ownership: {
      view: lazyView(() => import("./ownership").then((m) => m.OwnershipSection)),
      useMark: marks.ownership,
    },
    versions: {
      view: lazyView(() => import("./versions").then((m) => m.VersionsSection)),
      useMark: marks.versions,
    },
    activity: {
      view: lazyView(() => import("./settings/activity").then((m) => m.ActivitySection)),
      useMark: marks.activity,
    },
    usage: { view: ({ agentId }) => <UsageView scope="agent" agentId={agentId} /> },
    memory: {
      view: lazyView(() => import("./memory").then((m) => m.MemorySection)),
      useMark: marks.memory,
    },
  },
  install() {
    registerDecisionRows();
    registerHeldRows();
    registerOwnerAskRows();
    roomDetailSlots.guidelineCard = (room) => createElement(GuidelineCard, { room });
    roomDetailSlots.responder = (room) => createElement(HowAgentsRespond, { room });
    setDmGuidelineOpener(openGuidelineDialog);
    premadeJobs.register({
      ...PREMADE_ROWS.status_reporter,
      Flow: premadeViews.reporterFlow,
      Page: premadeViews.reporterPage,
    });
    premadeJobs.register({
      ...PREMADE_ROWS.stand_in,
      Flow: premadeViews.standInFlow,
      Page: premadeViews.standInPage,
    });
  },
};
