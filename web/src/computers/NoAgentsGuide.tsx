import { inDesktopShell } from "../lib/native";
import { openSettings, sendBus } from "../shell/bus";
import { AgentMark, Button, MentionChip, Steps } from "../ui";
import "./computers.css";

export interface NoAgentsGuideProps {
  /** The user owns a computer already, so the first step is done. */
  hasComputer: boolean;
  /** Opens Computers; by default through the shell, with the add flow outside the app. */
  onAddComputer?: () => void;
  /** Opens the new-agent form; by default through the shell. */
  onCreateAgent?: () => void;
}

// Inside the app the page offers "This computer" first; in a browser only the add flow helps.
const openComputers = () => openSettings({ tab: "computers", addComputer: !inDesktopShell });
const newAgent = () => sendBus("pellmora:new-agent");

/** The agents page's guide while the workspace has no agents. */
export function NoAgentsGuide({
  hasComputer,
  onAddComputer = openComputers,
  onCreateAgent = newAgent,
}: NoAgentsGuideProps) {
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
              state: hasComputer ? "current" : "locked",
              action: (
                <Button
                  size="sm"
                  variant={hasComputer ? "primary" : "secondary"}
                  onClick={onCreateAgent}
                >
                  Create the agent
                </Button>
              ),
            },
            { title: "Mention it in a room" },
          ]}
        />
      </div>
      {/* A picture of what comes next; nothing in it is live. */}
      <figure className="pm-no-agents__preview" aria-hidden>
        <p>
          <MentionChip handle="scout" kind="agent" /> can you look at the failing build?
        </p>
        <div className="pm-no-agents__run">
          <AgentMark size={16} />
          <span>Scout is working on your computer…</span>
        </div>
      </figure>
    </section>
  );
}
