// What the agent areas put into Settings, Activity and room details, registered once at load.
import { createElement } from "react";
import { registerDecisionRows } from "../agents/runs/decisions";
import { registerHeldRows } from "../agents/requests/held";
import { registerOwnerAskRows } from "../agents/requests/owner";
import { GuidelineCard, HowAgentsRespond, openGuidelineDialog } from "../agents/requests/guideline";
import { MemorySection, useMemorySectionMark } from "../agents/memory";
import { AgentSettingsPage, registerAgentSection } from "../agents/settings";
import { ActivitySection } from "../agents/settings/activity";
import {
  useAbilitiesMark,
  useActivityMark,
  useInheritsMark,
  useOverviewMark,
  useRunsOnMark,
} from "../agents/settings/marks";
import { OverviewSection } from "../agents/overview";
import { RunsOnSection } from "../agents/runsOn";
import { AbilitiesSection, InheritsSection } from "../agents/abilities";
import { ToolsSection } from "../agents/tools";
import { premadeJobs } from "../agents/premade";
import { statusReporterJob } from "../agents/premade/reporters";
import { UsageView } from "../agents/usage";
import { SharingSection, useSharingMark } from "../agents/sharing";
import { OwnershipSection, useOwnershipMark } from "../agents/ownership";
import { VersionsSection, useVersionsMark } from "../agents/versions";
import { standInJob } from "../agents/standins";
import { roomDetailSlots } from "../rooms";
import { setDmGuidelineOpener } from "../rooms/dm/DmActions";
import { registerSettingsPage } from "../settings";

registerDecisionRows();
registerHeldRows();
registerOwnerAskRows();

roomDetailSlots.guidelineCard = (room) => createElement(GuidelineCard, { room });
roomDetailSlots.responder = (room) => createElement(HowAgentsRespond, { room });
setDmGuidelineOpener(openGuidelineDialog);

registerSettingsPage("agents", AgentSettingsPage);
registerSettingsPage("account:usage/report", ({ onOpenConversation }) =>
  createElement(UsageView, { scope: "mine", compact: true, onOpenConversation }),
);
registerSettingsPage("workspace:usage", ({ onOpenConversation }) =>
  createElement(UsageView, { scope: "workspace", onOpenConversation }),
);
premadeJobs.register(statusReporterJob);
premadeJobs.register(standInJob);

registerAgentSection("overview", { view: OverviewSection, useMark: useOverviewMark });
registerAgentSection("runs-on", { view: RunsOnSection, useMark: useRunsOnMark });
registerAgentSection("abilities", { view: AbilitiesSection, useMark: useAbilitiesMark });
registerAgentSection("tools", { view: ToolsSection });
registerAgentSection("inherits", { view: InheritsSection, useMark: useInheritsMark });
registerAgentSection("sharing", { view: SharingSection, useMark: useSharingMark });
registerAgentSection("ownership", { view: OwnershipSection, useMark: useOwnershipMark });
registerAgentSection("versions", { view: VersionsSection, useMark: useVersionsMark });
registerAgentSection("activity", { view: ActivitySection, useMark: useActivityMark });
registerAgentSection("usage", {
  view: ({ agentId }) => createElement(UsageView, { scope: "agent", agentId }),
});
registerAgentSection("memory", { view: MemorySection, useMark: useMemorySectionMark });
