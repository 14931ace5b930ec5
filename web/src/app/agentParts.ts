// What the agent areas put into Settings, Activity and room details, registered once at load.
import { createElement } from "react";
import { registerDecisionRows } from "../agents/runs/decisions";
import { registerHeldRows } from "../agents/requests/held";
import { registerOwnerAskRows } from "../agents/requests/owner";
import { GuidelineCard, HowAgentsRespond, openGuidelineDialog } from "../agents/requests/guideline";
import { MemorySection, useMemorySectionMark } from "../agents/memory";
import { AgentSettingsPage, registerAgentSection } from "../agents/settings";
import { UsageView } from "../agents/usage";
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
registerAgentSection("usage", {
  view: ({ agentId }) => createElement(UsageView, { scope: "agent", agentId }),
});
registerAgentSection("memory", { view: MemorySection, useMark: useMemorySectionMark });
