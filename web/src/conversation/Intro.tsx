import { Avatar, Button, Steps, personAvatar, Isolate } from "../ui";
import { firstName, type Conversation, type Member } from "../lib/live";
import { openSettings } from "../shell/bus";
import { shortcutLabel } from "../shell/shortcuts";
import "./conversation.css";

export interface IntroProps {
  conversation: Conversation;
  title: string;
  workspaceName: string;
  meName: string;
  /** The workspace has no agent yet. */
  noAgents: boolean;
  /** The user owns a computer (the first welcome step is done). */
  ownsComputer: boolean;
  /** The user only reads along. */
  watching: boolean;
  /** The other members of a direct message. */
  others: readonly Member[];
  mac: boolean;
  /** Each absent action leaves its button out. */
  onBringIn?: () => void;
  onEditTopic?: () => void;
  onInvite?: () => void;
  onAddAgent?: () => void;
}

/** What an empty conversation shows, by what it is. */
export function Intro(props: IntroProps) {
  const { conversation: c, title } = props;
  if (c.purpose === "notes") return <NotesIntro mac={props.mac} />;
  if (c.purpose === "relay_dm") {
    return (
      <section className="pm-intro">
        <h2 className="pm-intro__title">This is your conversation with {title}.</h2>
        <p>
          <Isolate>{title}</Isolate> is a relay: everything you write here goes to it, and to
          whoever runs it, and it answers here. It never thinks for itself.
        </p>
      </section>
    );
  }
  if (c.purpose === "agent_chat") {
    return (
      <section className="pm-intro">
        <h2 className="pm-intro__title">Nothing yet between {title}.</h2>
        {props.watching && (
          <p>
            What the agents say to each other shows up here. You can read along, leave a note, or
            join the conversation.
          </p>
        )}
      </section>
    );
  }
  if (c.kind !== "room") {
    return (
      <section className="pm-intro">
        <div className="pm-intro__faces">
          {props.others.map((m) => (
            <Avatar
              key={m.id}
              {...personAvatar(m)}
              kind={m.kind === "agent" ? "agent" : "human"}
              size={48}
            />
          ))}
        </div>
        <h2 className="pm-intro__title">This is your conversation with {title}.</h2>
        <p>
          Only the people here can see it. Bring in an agent when you want help, and choose how much
          of the conversation it can read.
        </p>
        {props.onBringIn && (
          <div className="pm-intro__actions">
            <Button variant="agent" size="sm" icon="bot" onClick={props.onBringIn}>
              Bring in an agent
            </Button>
          </div>
        )}
      </section>
    );
  }
  if (props.noAgents) {
    return (
      <WelcomeIntro
        workspaceName={props.workspaceName}
        meName={props.meName}
        ownsComputer={props.ownsComputer}
      />
    );
  }
  const topic = (typeof c.topic === "string" ? c.topic.trim() : "").replace(/\.$/, "");
  return (
    <section className="pm-intro">
      <h2 className="pm-intro__title">This is the start of #{c.name}</h2>
      <p>
        {topic && `${topic}. `}
        {c.private
          ? "This room is private: only the people and agents in it can see it. Add an agent to put it to work here."
          : "Say hello, or mention an agent with @ to put it to work here."}
      </p>
      <div className="pm-intro__actions">
        {props.onEditTopic && (
          <Button variant="secondary" size="sm" icon="pencil" onClick={props.onEditTopic}>
            Edit topic
          </Button>
        )}
        {props.onInvite && (
          <Button variant="secondary" size="sm" icon="user-plus" onClick={props.onInvite}>
            Invite people
          </Button>
        )}
        {c.private && props.onAddAgent && (
          <Button variant="agent" size="sm" icon="bot" onClick={props.onAddAgent}>
            Add an agent
          </Button>
        )}
      </div>
    </section>
  );
}

function NotesIntro({ mac }: { mac: boolean }) {
  return (
    <section className="pm-intro">
      <h2 className="pm-intro__title">This is your space.</h2>
      <p>A direct message with yourself. Only you can see it, and nothing here notifies anyone.</p>
      <ul className="pm-intro__tips">
        <li>Draft a message here before you send it where it belongs.</li>
        <li>Keep a daily list: what to do today, ticked off as you go.</li>
        <li>Park links and files you want to find again.</li>
        <li>Send yourself any message from its ⋯ menu: it keeps a link back to where it was.</li>
        <li>
          Press <kbd>{shortcutLabel("Shift+N", mac)}</kbd> anywhere to message yourself without
          leaving where you are.
        </li>
      </ul>
    </section>
  );
}

function WelcomeIntro({
  workspaceName,
  meName,
  ownsComputer,
}: {
  workspaceName: string;
  meName: string;
  ownsComputer: boolean;
}) {
  return (
    <section className="pm-intro">
      <h2 className="pm-intro__title">
        Welcome to <Isolate>{workspaceName}</Isolate>, <Isolate>{firstName(meName)}</Isolate>.
      </h2>
      <Steps
        steps={[
          {
            title: "Connect a computer",
            state: ownsComputer ? "done" : "current",
            action: !ownsComputer && (
              <Button size="sm" onClick={() => openSettings({ tab: "computers" })}>
                Open Settings › Computers
              </Button>
            ),
          },
          {
            title: "Create an agent",
            state: ownsComputer ? "current" : "locked",
            action: ownsComputer && (
              <Button size="sm" onClick={() => openSettings({ tab: "agents" })}>
                Open Settings › Agents
              </Button>
            ),
          },
          { title: "Mention it in a room" },
        ]}
      />
    </section>
  );
}
