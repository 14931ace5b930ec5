// A conversation's apps tab: the apps living here, "New app", and how to ask an agent for one.
import { useState } from "react";
import { useWorkspace, type Conversation } from "../../lib/live";
import { Button } from "../../ui";
import { conversationApps } from "../conversation";
import { sortApps } from "../directory/logic";
import { useApps } from "../provider";
import { openApp } from "../target";
import type { App } from "../types";
import { AppTile } from "./AppTile";
import { NewAppDialog } from "../new/NewAppDialog";
import { useAppWords } from "./useAppWords";
import "./apps.css";

export const TAB_INTRO =
  "Dashboards and tools agents build for this conversation. Everyone here can open them.";
export const EMPTY_TITLE = "No apps here yet";
export const EMPTY_TEXT =
  "Ask an agent for a dashboard, a tracker or a report. It builds it, keeps the data current, and asks you before anyone sees it.";
export const SAMPLE_PROMPT = " make a dashboard of our launch checklist with a progress chart";

export function ConversationApps({ conversation: c }: { conversation: Conversation }) {
  const ws = useWorkspace();
  const { apps } = useApps();
  const { byOf } = useAppWords();
  const [creating, setCreating] = useState(false);
  const here = sortApps(conversationApps(apps, c.id));
  const title = c.kind === "room" ? `#${c.name ?? ""}` : ws.conversationTitle(c);
  const open = (app: App) => openApp({ appId: app.id, from: { roomId: c.id } });
  return (
    <section className="pm-convapps" aria-label={`Apps in ${title}`}>
      <header className="pm-convapps__head">
        <div>
          <h2 className="pm-convapps__title">Apps in {title}</h2>
          <p className="pm-convapps__intro">{TAB_INTRO}</p>
        </div>
        <Button icon="plus" onClick={() => setCreating(true)}>
          New app
        </Button>
      </header>
      {here.length === 0 ? (
        <div className="pm-convapps__empty">
          <h3>{EMPTY_TITLE}</h3>
          <p>{EMPTY_TEXT}</p>
          <p className="pm-convapps__sample">
            <span className="pm-convapps__mention">@agent</span>
            {SAMPLE_PROMPT}
          </p>
        </div>
      ) : (
        <ul className="pm-apps__grid" aria-label="Apps">
          {here.map((app) => (
            <AppTile key={app.id} app={app} by={byOf(app)} onOpen={open} />
          ))}
        </ul>
      )}
      {creating && <NewAppDialog roomId={c.id} onClose={() => setCreating(false)} />}
    </section>
  );
}
