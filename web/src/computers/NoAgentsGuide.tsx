import { useState } from "react";
import { RunCardView } from "../agents/runs/RunCardView";
import type { Run } from "../lib/live";
import { inDesktopShell } from "../lib/native";
import { openSettings, sendBus } from "../shell/bus";
import { Avatar, Button, MentionChip, Steps } from "../ui";
import { machineWord } from "./thisComputer";
import "./computers.css";

export interface NoAgentsGuideProps {
  /** The user owns a computer already, so the first step is done. */
  hasComputer: boolean;
  /** Opens Computers; by default through the shell, with the add flow outside the app. */
  onAddComputer?: () => void;
  /** Opens the new-agent form; by default through the shell. */
  onCreateAgent?: () => void;
  /** Inside the desktop program, where this computer can be connected with one click. */
  inApp?: boolean;
  /** For the computer word ("Mac", "PC", "computer"); this browser's by default. */
  userAgent?: string;
}

// Inside the app the page offers "This computer" first; in a browser only the add flow helps.
const openComputers = () => openSettings({ tab: "computers", addComputer: !inDesktopShell });
const newAgent = () => sendBus("pellmora:new-agent");

const SCOUT = { id: "preview-scout", name: "Scout", handle: "scout" };

/** A run of Scout's that is reading the compose file: the preview's card, never live. */
function previewRun(startedAt: string): Run {
  return {
    id: "preview-run",
    agentMemberId: SCOUT.id,
    status: "running",
    createdAt: startedAt,
    startedAt,
    activity: [{ kind: "tool", text: "Reading docker-compose.prod.yml", at: startedAt }],
  };
}

/** The agents page's guide while the viewer has no agents. */
export function NoAgentsGuide({
  hasComputer,
  onAddComputer = openComputers,
  onCreateAgent = newAgent,
  inApp = inDesktopShell,
  userAgent = typeof navigator === "undefined" ? "" : navigator.userAgent,
}: NoAgentsGuideProps) {
  const [run] = useState(() => previewRun(new Date(Date.now() - 38_000).toISOString()));
  return (
    <section className="pm-no-agents" aria-label="No agents yet.">
      <div>
        <h2>No agents yet.</h2>
        <p>
          Agents are teammates that work on someone's computer, with that person's Claude Code or
          Codex. Your first one takes about two minutes.
        </p>
        <Steps
          steps={[
            {
              title: "Connect a computer",
              detail: inApp
                ? `This ${machineWord(userAgent)} with one click, or another computer or a server with two commands.`
                : "A computer you own that stays on. You'll run two commands in its terminal.",
              state: hasComputer ? "done" : "current",
              action: (
                <Button
                  size="sm"
                  variant={hasComputer ? "secondary" : "primary"}
                  onClick={onAddComputer}
                >
                  Add a computer
                </Button>
              ),
            },
            {
              title: "Create the agent",
              detail: "Name it, point it at a folder, and choose what it may do there.",
              state: hasComputer ? "current" : "locked",
              action: (
                <Button
                  size="sm"
                  variant={hasComputer ? "primary" : "secondary"}
                  onClick={onCreateAgent}
                >
                  New agent
                </Button>
              ),
            },
            {
              title: "Mention it in a room",
              detail: "Type @ in any room and pick it. It answers in the thread.",
            },
          ]}
        />
      </div>
      {/* A picture of what comes next; nothing in it is live or reachable. */}
      <figure className="pm-no-agents__preview" inert>
        <figcaption className="pm-no-agents__caption">What it looks like</figcaption>
        <p className="pm-no-agents__message">
          <MentionChip handle="scout" kind="agent" /> compare three hosting options for our API
        </p>
        <RunCardView
          run={run}
          agent={SCOUT}
          computer={null}
          owner="You"
          requester="You"
          approver={null}
          ownsAgent={false}
          canCancel={false}
          firstName={() => null}
          actions={{}}
        />
        <div className="pm-no-agents__reply">
          <Avatar kind="agent" size={24} name="Scout" handle="scout" memberId={SCOUT.id} />
          <p>
            <strong>Scout</strong>
            <span>My pick: the VPS. Our compose file already runs there unchanged.</span>
          </p>
        </div>
      </figure>
    </section>
  );
}
